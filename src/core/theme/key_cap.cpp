/*
 * Measures and draws a small key-shaped badge around a label. The size and the painting are static
 * and share one font helper, so a list delegate can reserve space with sizeFor and then paint into
 * it. The widget form only stores a label and forwards to them.
 */
#include "core/theme/key_cap.h"

#include "core/theme/ostrel_theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int kPaddingX = 6;
constexpr int kPaddingY = 2;
constexpr qreal kRadius = 5;
constexpr qreal kShadowOpacity = 0.06;

QFont keyFont()
{
    return OstrelTheme::font(10.5, QFont::DemiBold, 0.4);
}

} // namespace

KeyCap::KeyCap(QString label, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeFor(const QString& label)
{
    // A label 20 wide in a font 14 high gives 20 + 12 = 32 by 14 + 4 + 1 = 19.
    const QFontMetrics metrics(keyFont());
    // One extra pixel below for the shadow.
    return {metrics.horizontalAdvance(label) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY + 1};
}

QSize KeyCap::sizeHint() const
{
    return sizeFor(m_label);
}

int KeyCap::paint(QPainter& painter, QPoint origin, const QString& label)
{
    const auto& theme = currentTheme();
    const QSize size = sizeFor(label);
    // The half-pixel offset centres the one-pixel outline on whole pixels, which keeps it sharp.
    // Of the 2 taken off the height, one is for the outline and one for the shadow: at height 19
    // the outline ends at 18 and the shadow at 18.5.
    const QRectF key(origin.x() + 0.5, origin.y() + 0.5, size.width() - 1, size.height() - 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.text, kShadowOpacity));
    // Drawn before the key, which covers all of the shadow but a thin edge at the bottom.
    painter.drawRoundedRect(key.translated(0, 1), kRadius, kRadius);
    painter.setBrush(theme.surface);
    painter.setPen(QPen(theme.line, 1));
    painter.drawRoundedRect(key, kRadius, kRadius);
    painter.setFont(keyFont());
    painter.setPen(theme.muted);
    painter.drawText(key, Qt::AlignCenter, label);
    painter.restore();
    // Lets a caller drawing several keys in a row advance its x position.
    return size.width();
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPoint(0, 0), m_label);
}

} // namespace ostrel
