#pragma once

#include <QWidget>

namespace ostrel {

// A framed area: surface fill, a 1-pixel border in the divider colour at
// 80 % opacity, rounded corners (content is kept inside them by the
// padding, not by a mask, whose edges would be jagged); when elevated, a
// soft shadow below (text colour at 8 %, 8 pixels down, blur 24). The shadow
// is drawn inside the widget's margins, so give an elevated panel room.
class OstrelPanel : public QWidget {
public:
    explicit OstrelPanel(QWidget* parent = nullptr, int radius = 10, bool elevated = false);

    // Puts `child` inside with `padding` pixels on every side.
    void setChild(QWidget* child, int padding = 0);
    int radius() const { return m_radius; }
    bool elevated() const { return m_elevated; }
    // The room around the frame: the shadow's, when elevated.
    QMargins frameMargins() const;
    // The room the shadow needs around the panel's frame.
    static constexpr int kShadowMargin = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The shadow, fill and border, for subclasses that paint more on top.
    void paintFrame(QPainter& painter) const;
    // The panel's frame inside the room left for the shadow.
    QRect frameRect() const;


private:

    int m_radius;
    bool m_elevated;
};

} // namespace ostrel
