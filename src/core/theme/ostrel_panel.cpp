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
    const int margin = elevated ? kShadowMargin : 0;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin / 2, margin, margin + margin / 2);
}

void OstrelPanel::setChild(QWidget* child, int padding)
{
    auto* frame = static_cast<QVBoxLayout*>(layout());
    const int shadow = m_elevated ? kShadowMargin : 0;
    frame->setContentsMargins(shadow + padding, shadow / 2 + padding, shadow + padding, shadow + shadow / 2 + padding);
    frame->addWidget(child);
}

QRect OstrelPanel::frameRect() const
{
    if (!m_elevated) {
        return rect();
    }
    return rect().adjusted(kShadowMargin, kShadowMargin / 2, -kShadowMargin, -(kShadowMargin + kShadowMargin / 2));
}

void OstrelPanel::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(frameRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_elevated) {
        // A blur drawn as rings of falling opacity around the shifted frame.
        painter.setPen(Qt::NoPen);
        for (int step = kShadowSteps; step > 0; --step) {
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
}

} // namespace ostrel
