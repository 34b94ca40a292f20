#include "features/mail/presentation/reader/receding_bar.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace ostrel {

RecedingBar::RecedingBar(QWidget* row, QWidget* parent)
    : QWidget(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    m_opacity->setOpacity(kRestingOpacity);
    setGraphicsEffect(m_opacity);
    m_fade.setDuration(kFadeMs);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_opacity->setOpacity(value.toReal()); });
}

void RecedingBar::enterEvent(QEnterEvent* event)
{
    fadeTo(true);
    QWidget::enterEvent(event);
}

void RecedingBar::leaveEvent(QEvent* event)
{
    fadeTo(false);
    QWidget::leaveEvent(event);
}

void RecedingBar::fadeTo(bool hovered)
{
    m_hovered = hovered;
    m_fade.stop();
    m_fade.setStartValue(m_opacity->opacity());
    m_fade.setEndValue(targetOpacity());
    m_fade.start();
}

} // namespace ostrel
