#include "features/shell/presentation/navigation_item.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int kRowHeight = 36;  // 38 less 1 pixel above and below
constexpr int kPaddingX = 12;
constexpr int kIconSize = 17;
constexpr int kIconGap = 10;
constexpr qreal kRadius = 9;
constexpr qreal kSelectedOpacity = 0.09;
constexpr qreal kHoverOpacity = 0.04;
constexpr qreal kCounterMutedOpacity = 0.85;
constexpr int kFadeMs = 160;

} // namespace

NavigationItem::NavigationItem(QString icon, QString label, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_label(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_label);
    m_hoverFade.setDuration(kFadeMs);
    m_hoverFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hover = value.toReal();
        update();
    });
}

void NavigationItem::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void NavigationItem::setCounter(std::optional<int> counter)
{
    if (m_counter != counter) {
        m_counter = counter;
        update();
    }
}

QSize NavigationItem::sizeHint() const
{
    return {200, kHeight};
}

void NavigationItem::fadeHoverTo(qreal level)
{
    m_hoverFade.stop();
    m_hoverFade.setStartValue(m_hover);
    m_hoverFade.setEndValue(level);
    m_hoverFade.start();
}

void NavigationItem::enterEvent(QEnterEvent*)
{
    fadeHoverTo(1.0);
}

void NavigationItem::leaveEvent(QEvent*)
{
    fadeHoverTo(0.0);
}

void NavigationItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void NavigationItem::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(0, (height() - kRowHeight) / 2.0, width(), kRowHeight);
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        painter.setBrush(withOpacity(theme.accent, kSelectedOpacity));
        painter.drawRoundedRect(row, kRadius, kRadius);
    } else if (m_hover > 0) {
        painter.setBrush(withOpacity(theme.text, kHoverOpacity * m_hover));
        painter.drawRoundedRect(row, kRadius, kRadius);
    }
    const QColor foreground = m_selected ? theme.accent : theme.muted;
    const QPixmap icon = ostrelPixmap(m_icon, foreground, kIconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(kPaddingX, row.center().y() - kIconSize / 2.0), icon);

    qreal right = row.right() - kPaddingX;
    if (m_counter) {
        painter.setFont(OstrelTheme::font(12, QFont::DemiBold));
        painter.setPen(m_selected ? theme.accent : withOpacity(theme.muted, kCounterMutedOpacity));
        const QString text = QString::number(*m_counter);
        const qreal width = painter.fontMetrics().horizontalAdvance(text);
        painter.drawText(QRectF(right - width, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignRight,
                         text);
        right -= width + kIconGap;
    }
    painter.setFont(OstrelTheme::font(13, m_selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(foreground);
    const qreal left = kPaddingX + kIconSize + kIconGap;
    const QRectF label(left, row.top(), right - left, row.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(m_label, Qt::ElideRight, static_cast<int>(label.width())));
}

} // namespace ostrel
