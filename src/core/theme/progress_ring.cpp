/*
 * Animates an arc by letting a looping animation write an angle that the paint code reads. Showing
 * the widget starts the loop and hiding it stops it, so a hidden ring causes no timer work or
 * repaints. Colour is read at each paint and follows the current theme.
 */
#include "core/theme/progress_ring.h"

#include "core/theme/ostrel_theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int kTurnMs = 900;
constexpr int kArcDegrees = 270;

} // namespace

ProgressRing::ProgressRing(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Working"));
    m_spin.setStartValue(0.0);
    // 360 degrees looks the same as 0, so the loop restarts without a visible jump.
    m_spin.setEndValue(360.0);
    m_spin.setDuration(kTurnMs);
    // A count of -1 repeats until stop() is called.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin.start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 18 gives a stroke of 2; below 13.5 the minimum of 1.5 applies.
    const qreal stroke = std::max(1.5, m_diameter / 9.0);
    // The pen straddles its path, so the inset keeps the round stroke inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(currentTheme().accent, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, static_cast<int>(-m_angle * 16), kArcDegrees * 16);
}

QWidget* centredProgressRing(int diameter)
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressRing(diameter), 0, Qt::AlignCenter);
    return page;
}

} // namespace ostrel
