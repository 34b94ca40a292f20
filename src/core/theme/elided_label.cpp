#include "core/theme/elided_label.h"

#include "core/text/invisible_characters.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_tool_tip.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>
#include <QPainter>

namespace ostrel {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
    , m_color(currentTheme().text)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    // Shown in the order written: an override would reorder the letters.
    m_text = withoutDirectionControls(text);
    setPlainToolTip(this, m_text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: a width rounded down would cut the last letter.
    return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

} // namespace ostrel
