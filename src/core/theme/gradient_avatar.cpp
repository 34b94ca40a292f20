/*
 * Paints a round gradient badge with a soft shadow and centred initials. All drawing sits in one
 * static function, which works from its arguments alone; the widget's paint event merely passes it
 * the stored seed and initials. The widget asks for a fixed square larger than the circle, and the
 * painting takes the same margin off again, so both must use the same shadow room.
 */
#include "core/theme/gradient_avatar.h"

#include "core/theme/initials.h"
#include "core/theme/ostrel_theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <array>
#include <utility>

namespace ostrel {

namespace {

// (start, end) of each gradient, top-left to bottom-right.
constexpr std::array<std::pair<QRgb, QRgb>, 6> kGradients = {{
    {0xFFC9A96A, 0xFF9A7B3F},
    {0xFF6E8CAB, 0xFF3F5A78},
    {0xFF8FA383, 0xFF5C6E4F},
    {0xFFA290B8, 0xFF6B5A85},
    {0xFFC08E72, 0xFF96604C},
    {0xFF7FA3A0, 0xFF44656B},
}};
constexpr qreal kShadowOpacity = 0.28;
constexpr qreal kShadowOffset = 2;
constexpr qreal kShadowBlur = 6;
constexpr int kShadowSteps = 4;
constexpr qreal kInitialsScale = 0.34;
constexpr qreal kInitialsOpacity = 0.94;
// Room around the circle for the shadow.
constexpr int kShadowRoom = 4;

} // namespace

GradientAvatar::GradientAvatar(QString seed, QString initials, int size, QWidget* parent)
    : QWidget(parent)
    , m_seed(std::move(seed))
    , m_initials(std::move(initials))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientAvatar::sizeHint() const
{
    return {m_size + 2 * kShadowRoom, m_size + 2 * kShadowRoom};
}

void GradientAvatar::setPerson(QString seed, QString initials)
{
    m_seed = std::move(seed);
    m_initials = std::move(initials);
    // The size depends on m_size alone, so new initials need a repaint but no new layout.
    update();
}

void GradientAvatar::paint(QPainter& painter, const QRectF& bounds, const QString& seed, const QString& initials)
{
    // The index comes from a modulo by six in initials.cpp and must stay within this table; at()
    // throws if the two counts drift apart.
    const auto [start, end] = kGradients.at(static_cast<std::size_t>(avatarGradientIndex(seed)));
    const qreal diameter = std::min(bounds.width(), bounds.height()) - 2 * kShadowRoom;
    // For a size of 40 the widget is 48 square and the diameter 48 - 8 = 40. The circle sits one
    // pixel above centre, from y 3 to 43; the shadow, 2 lower and 3 wider, then ends exactly at
    // the bottom edge, 48.
    const QRectF circle(bounds.center().x() - diameter / 2, bounds.center().y() - diameter / 2 - 1, diameter,
                        diameter);
    // The painter may belong to a list delegate, so its pen, font and hints are restored at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The blur is faked with four stacked ellipses, largest first, with spreads of 3, 2.25, 1.5
    // and 0.75. Each has opacity 0.28 / 4 = 0.07, so the shadow is darkest where all of them
    // overlap.
    for (int step = kShadowSteps; step > 0; --step) {
        const qreal spread = kShadowBlur / 2.0 * step / kShadowSteps;
        painter.setBrush(withOpacity(QColor::fromRgba(end), kShadowOpacity / kShadowSteps));
        painter.drawEllipse(circle.translated(0, kShadowOffset).adjusted(-spread, -spread, spread, spread));
    }
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(start));
    gradient.setColorAt(1, QColor::fromRgba(end));
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    QFont font = OstrelTheme::font(1, QFont::DemiBold, 0.4);
    // The pixel size replaces the point size of 1 given above. A diameter of 40 gives 13.6,
    // rounded to 14; the lower bound of 1 is there because Qt rejects sizes of zero or less.
    font.setPixelSize(std::max(1, qRound(diameter * kInitialsScale)));
    painter.setFont(font);
    painter.setPen(withOpacity(Qt::white, kInitialsOpacity));
    painter.drawText(circle, Qt::AlignCenter, initials);
    painter.restore();
}

void GradientAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_seed, m_initials);
}

} // namespace ostrel
