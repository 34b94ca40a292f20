#include "features/shell/presentation/bottom_navigation.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "features/shell/presentation/shell_destinations.h"

#include <QMouseEvent>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int kIconSize = 20;
constexpr int kIndicatorWidth = 56;
constexpr int kIndicatorHeight = 28;
constexpr qreal kIndicatorOpacity = 0.16;
constexpr int kIndicatorTop = 10;
constexpr int kLabelGap = 4;
constexpr int kBadgeHeight = 16;

} // namespace

BottomNavigation::BottomNavigation(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

QSize BottomNavigation::sizeHint() const
{
    return {360, kHeight};
}

void BottomNavigation::setLocation(const QString& location)
{
    m_selected = selectedBottomDestination(location);
    update();
}

void BottomNavigation::setUnreadCount(int count)
{
    m_unread = count;
    update();
}

QRect BottomNavigation::destinationRect(int index) const
{
    const int count = static_cast<int>(bottomDestinations().size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return {left, 0, right - left, height()};
}

void BottomNavigation::mouseReleaseEvent(QMouseEvent* event)
{
    const auto& destinations = bottomDestinations();
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        if (destinationRect(static_cast<int>(i)).contains(event->position().toPoint())) {
            Q_EMIT navigate(destinations[i].path);
            return;
        }
    }
}

void BottomNavigation::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme.surface);
    painter.setPen(QPen(theme.line, 1));
    painter.drawLine(0, 0, width(), 0);

    const auto& destinations = bottomDestinations();
    const QFont labelFont = OstrelTheme::font(11.5, QFont::Medium);
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        const QRect area = destinationRect(static_cast<int>(i));
        const bool selected = static_cast<int>(i) == m_selected;
        const QRectF indicator(area.center().x() - kIndicatorWidth / 2.0, kIndicatorTop, kIndicatorWidth,
                               kIndicatorHeight);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(theme.accent, kIndicatorOpacity));
            painter.drawRoundedRect(indicator, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
        }
        const QColor iconColor = selected ? theme.accent : theme.muted;
        const QPixmap icon = ostrelPixmap(destinations[i].icon, iconColor, kIconSize, devicePixelRatioF());
        painter.drawPixmap(QPointF(indicator.center().x() - kIconSize / 2.0, indicator.center().y() - kIconSize / 2.0),
                           icon);
        if (i == 0 && m_unread != 0) {
            painter.setFont(OstrelTheme::font(10, QFont::DemiBold));
            const QString text = QString::number(m_unread);
            const int badgeWidth = std::max(kBadgeHeight, painter.fontMetrics().horizontalAdvance(text) + 8);
            const QRectF badge(indicator.center().x() + 4, indicator.top() - 4, badgeWidth, kBadgeHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.accent);
            painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
            painter.setPen(theme.onAccent);
            painter.drawText(badge, Qt::AlignCenter, text);
        }
        painter.setFont(labelFont);
        painter.setPen(theme.muted);
        painter.drawText(QRectF(area.left(), indicator.bottom() + kLabelGap, area.width(), 16), Qt::AlignHCenter,
                         destinations[i].label);
    }
}

} // namespace ostrel
