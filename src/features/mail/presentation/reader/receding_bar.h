#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace ostrel {

// Holds a row of actions that stays in the background (35 % opacity) until
// the pointer is over it; the buttons work at either opacity.
class RecedingBar : public QWidget {
public:
    static constexpr qreal kRestingOpacity = 0.35;
    static constexpr int kFadeMs = 160;

    explicit RecedingBar(QWidget* row, QWidget* parent = nullptr);
    qreal targetOpacity() const { return m_hovered ? 1.0 : kRestingOpacity; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fadeTo(bool hovered);

    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation m_fade;
    bool m_hovered = false;
};

} // namespace ostrel
