/*
 * Adds one clickable square per row to a list whose rows are painted, not built from widgets.
 * Since the button is only a rectangle, its geometry is computed afresh wherever it matters: for
 * clicks and for tool tips through buttonRect, and for hover from the square handed to
 * paintButton. Mouse moves record the pointer, which the next paint compares with that square.
 * Subclasses answer the questions about rows and receive the click.
 */
#include "core/theme/row_button_list_view.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/theme_widgets.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ostrel {

namespace {

// The row's inset and inner space at the right, as the rows paint them.
constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
constexpr int kButtonSize = 30;
constexpr int kButtonIconSize = 16;

} // namespace

RowButtonListView::RowButtonListView(QWidget* parent)
    : QListView(parent)
{
    // Also turns on mouse tracking, without which moves would arrive only while a button is held
    // and the hover look would lag.
    makeRowList(*this);
}

QRect RowButtonListView::buttonRect(int row) const
{
    // The range is checked first, so hasButton is asked only about existing rows. indexAt gives
    // row -1 over empty space, which ends here as an empty rectangle.
    if (row < 0 || row >= model()->rowCount() || !hasButton(row)) {
        return {};
    }
    return buttonSquare(visualRect(model()->index(row, 0)));
}

QRect RowButtonListView::buttonSquare(const QRect& row)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row 300 wide and 48 high, starting
    // at 0, puts the square at x 255 to 284 and y 9 to 38.
    return {row.right() - kInsetX - kPaddingX / 2 - kButtonSize + 1, row.center().y() - kButtonSize / 2 + 1,
        kButtonSize, kButtonSize};
}

void RowButtonListView::paintButton(
    QPainter& painter, const QRect& square, const QString& icon, const QColor& accent) const
{
    const bool hovered = square.contains(m_pointer);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(accent, 0.12));
        painter.drawRoundedRect(square, 8, 8);
    }
    painter.drawPixmap(QPointF(square.center().x() - kButtonIconSize / 2.0 + 0.5,
                           square.center().y() - kButtonIconSize / 2.0 + 0.5),
        ostrelPixmap(icon, hovered ? accent : currentTheme().muted, kButtonIconSize,
            painter.device()->devicePixelRatioF()));
}

void RowButtonListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    m_pointer = event->position().toPoint();
    const int row = indexAt(m_pointer).row();
    setCursor(row >= 0 && opens(row) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints everything, because the button the pointer has just left must lose its tint too.
    viewport()->update();
}

void RowButtonListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    m_pointer = {-1, -1};
    viewport()->update();
}

void RowButtonListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const int row = indexAt(position).row();
    if (event->button() == Qt::LeftButton && row >= 0 && opens(row)) {
        activate(row, buttonRect(row).contains(position));
    }
}

bool RowButtonListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (buttonRect(indexAt(help->pos()).row()).contains(help->pos())) {
            showPlainToolTip(help->globalPos(), buttonTooltip(), viewport());
        } else {
            QToolTip::hideText();
        }
        // Handled either way, so the base class does not show a tool tip of its own.
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace ostrel
