/*
 * Replaces the arrow of a combo box with a themed icon. The style sheet hides the native arrow but
 * reserves its width, and painting then centres the chevron in that strip; both use kChevronRoom
 * and must agree.
 */
#include "core/theme/select_box.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include <QPainter>

namespace ostrel {

namespace {

constexpr int kChevronSize = 16;
constexpr int kChevronRoom = 32;

} // namespace

SelectBox::SelectBox(QWidget* parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The style's own arrow is drawn in its colours, not the theme's.
    setStyleSheet(QStringLiteral("QComboBox::drop-down { border: none; width: %1px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                      .arg(kChevronRoom));
}

void SelectBox::paintEvent(QPaintEvent* event)
{
    // Painted first so that the chevron lands on top.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const QPixmap chevron = ostrelPixmap(QStringLiteral("chevron-down"), currentTheme().muted, kChevronSize,
                                         devicePixelRatioF());
    const QRect room(width() - kChevronRoom, 0, kChevronRoom, height());
    const QRect where(QPoint(0, 0), QSize(kChevronSize, kChevronSize));
    // At width 200 the strip starts at x 168 and the icon at 176, leaving 8 pixels on either side.
    painter.drawPixmap(where.translated(room.center() - where.center()), chevron);
}

} // namespace ostrel
