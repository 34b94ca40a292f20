/*
 * Paints a fixed-size tile: an icon and label on one line, with a number below. The base panel
 * draws the frame, and the rest is placed by arithmetic inside it, without a layout. The value is
 * kept as state, and setting it schedules a repaint.
 */
#include "core/theme/stat_tile.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include <QPainter>

namespace ostrel {

namespace {

constexpr int kRadius = 12;
constexpr int kHeight = 70;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 10;
constexpr int kIconGap = 4;
constexpr int kIconSize = 13;

} // namespace

StatTile::StatTile(QString icon, QString label, QColor accent, QWidget* parent)
    : OstrelPanel(parent, kRadius, false)
    , m_icon(std::move(icon))
    , m_label(std::move(label))
    , m_accent(std::move(accent))
{
    setFixedSize(kWidth, kHeight);
}

QSize StatTile::sizeHint() const
{
    return {kWidth, kHeight};
}

void StatTile::setValue(int value)
{
    m_value = value;
    // The number exists only as paint, so assistive tools learn it from this name, which must
    // change with it.
    setAccessibleName(QStringLiteral("%1: %2").arg(m_label).arg(value));
    update();
}

void StatTile::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    paintFrame(painter);
    // The 86 by 70 tile leaves 70 by 50 here. The label gets 70 - 13 - 4 = 53 pixels and is elided
    // beyond that.
    const QRect inner = frameRect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    painter.drawPixmap(inner.left(), inner.top() + 1, ostrelPixmap(m_icon, m_accent, kIconSize, devicePixelRatioF()));
    painter.setFont(OstrelTheme::font(11));
    painter.setPen(theme.muted);
    const QRect label(inner.left() + kIconSize + kIconGap, inner.top(), inner.width() - kIconSize - kIconGap, 16);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_label, Qt::ElideRight, label.width()));
    painter.setFont(OstrelTheme::font(22, QFont::Bold));
    painter.setPen(theme.text);
    // Starts 18 pixels down, clear of the 16-pixel label line, and centres in the remaining 32.
    painter.drawText(inner.adjusted(0, 18, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_value));
}

} // namespace ostrel
