#include "features/shell/presentation/adaptive_shell.h"

#include "core/theme/ostrel_theme.h"
#include "features/shell/presentation/bottom_navigation.h"
#include "features/shell/presentation/sidebar.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ostrel {

AdaptiveShell::AdaptiveShell(QWidget* parent)
    : QWidget(parent)
    , m_sidebar(new Sidebar)
    , m_divider(new QWidget)
    , m_bottom(new BottomNavigation)
    , m_column(new QVBoxLayout)
{
    // Pages are transparent and show the shell's surface.
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, currentTheme().surface);
    setPalette(surface);

    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window, currentTheme().line);
    m_divider->setPalette(line);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_divider);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch();
    m_column->addWidget(m_bottom);
    row->addLayout(m_column, 1);

    connect(m_sidebar, &Sidebar::navigate, this, &AdaptiveShell::navigate);
    connect(m_sidebar, &Sidebar::composeRequested, this, &AdaptiveShell::composeRequested);
    connect(m_sidebar, &Sidebar::themeModeRequested, this, &AdaptiveShell::themeModeRequested);
    connect(m_sidebar, &Sidebar::helpRequested, this, &AdaptiveShell::helpRequested);
    connect(m_bottom, &BottomNavigation::navigate, this, &AdaptiveShell::navigate);
    applyWidth(width());
}

void AdaptiveShell::setPage(QWidget* page, const QString& location)
{
    if (m_page) {
        m_column->removeWidget(m_page);
        m_page->deleteLater();
    } else {
        // The placeholder stretch goes once a page fills the column.
        delete m_column->takeAt(0);
    }
    m_page = page;
    m_column->insertWidget(0, page, 1);
    m_sidebar->setLocation(location);
    m_bottom->setLocation(location);
}

void AdaptiveShell::setModel(const ShellModel& model)
{
    m_sidebar->setModel(model);
    m_bottom->setUnreadCount(model.unreadCount);
}

bool AdaptiveShell::isWide() const
{
    return m_sidebar->isVisibleTo(this);
}

void AdaptiveShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void AdaptiveShell::applyWidth(int width)
{
    const bool wide = width >= kBreakpoint;
    m_sidebar->setVisible(wide);
    m_divider->setVisible(wide);
    m_bottom->setVisible(!wide);
}

} // namespace ostrel
