/*
 * Draws a rounded frame, with a soft shadow if elevated, and lays children out inside it. One set
 * of margins drives both halves: the layout keeps children clear of the shadow's room, and
 * painting shrinks the widget's rectangle by the same amounts. A change to frameMargins therefore
 * moves content and frame together.
 */
#include "core/theme/ostrel_panel.h"

#include "core/theme/ostrel_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr qreal kBorderOpacity = 0.8;
constexpr qreal kShadowOpacity = 0.08;
constexpr int kShadowOffset = 8;
constexpr int kShadowBlur = 24;
constexpr int kShadowSteps = 8;

} // namespace

OstrelPanel::OstrelPanel(QWidget* parent, int radius, bool elevated)
    : QWidget(parent)
    , m_radius(radius)
    , m_elevated(elevated)
{
    setAttribute(Qt::WA_TranslucentBackground, elevated);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameMargins());
}

void OstrelPanel::setChild(QWidget* child, int padding)
{
    // The cast relies on the QVBoxLayout installed by the constructor. A further call adds its
    // child below the earlier ones, and its padding replaces theirs.
    auto* frame = static_cast<QVBoxLayout*>(layout());
    frame->setContentsMargins(frameMargins() + QMargins(padding, padding, padding, padding));
    frame->addWidget(child);
}

QMargins OstrelPanel::frameMargins() const
{
    if (!m_elevated) {
        return {};
    }
    // The shadow falls downwards: more room below than above.
    return {kShadowMargin, kShadowMargin / 2, kShadowMargin, kShadowMargin + kShadowMargin / 2};
}

QRect OstrelPanel::frameRect() const
{
    return rect().marginsRemoved(frameMargins());
}

void OstrelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void OstrelPanel::paintFrame(QPainter& painter) const
{
    const auto& theme = currentTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the middle of the 1-pixel pen on pixel centres, so straight edges
    // stay sharp.
    const QRectF frame = QRectF(frameRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_elevated) {
        // A blur drawn as rings of falling opacity around the shifted frame.
        painter.setPen(Qt::NoPen);
        for (int step = kShadowSteps; step > 0; --step) {
            // Spreads run from 12 down to 1.5 in steps of 1.5. Each ring has opacity 0.01, and
            // where all eight overlap they add up to nearly 0.08.
            const qreal spread = kShadowBlur / 2.0 * step / kShadowSteps;
            QColor shade = withOpacity(theme.text, kShadowOpacity / kShadowSteps);
            painter.setBrush(shade);
            painter.drawRoundedRect(frame.translated(0, kShadowOffset).adjusted(-spread, -spread, spread, spread),
                                    m_radius + spread, m_radius + spread);
        }
    }
    painter.setBrush(theme.surface);
    painter.setPen(QPen(withOpacity(theme.line, kBorderOpacity), 1));
    painter.drawRoundedRect(frame, m_radius, m_radius);
    painter.restore();
}

} // namespace ostrel
