#include "core/theme/context_menu_overlay.h"

#include "core/theme/context_menu_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ostrel {

ContextMenuOverlay::ContextMenuOverlay(QWidget* window, QList<MenuEntry> entries)
    : QWidget(window)
    , m_panel(new ContextMenuPanel(std::move(entries), this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    connect(m_panel, &ContextMenuPanel::chosen, this, [this](const QString& id) { finish(id); });
}

void ContextMenuOverlay::openAt(QPoint origin)
{
    const QMargins shadow = m_panel->frameMargins();
    m_panel->move(origin - QPoint(shadow.left(), shadow.top()));
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    m_panel->open();
}

void ContextMenuOverlay::mousePressEvent(QMouseEvent* event)
{
    // Presses inside the menu reach the panel; this sees the ones outside it.
    event->accept();
    finish(std::nullopt);
}

void ContextMenuOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContextMenuOverlay::finish(std::optional<QString> id)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    hide();
    Q_EMIT finished(std::move(id));
}

} // namespace ostrel
