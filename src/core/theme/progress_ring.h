#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace ostrel {

// A small spinning arc that says "working"; it turns only while shown.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(int diameter, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_angle = 0;
    QVariantAnimation m_spin;
};

// A plain page with a ring of `diameter` in its middle: what a view shows
// while its content is being fetched, or a button while it works.
QWidget* centredProgressRing(int diameter);

} // namespace ostrel
