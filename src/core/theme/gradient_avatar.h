#pragma once

#include <QWidget>

namespace ostrel {

// A round badge for a person: one of six gradients picked by the seed (an
// address), the initials centred in white.
class GradientAvatar : public QWidget {
public:
    GradientAvatar(QString seed, QString initials, int size, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setPerson(QString seed, QString initials);
    // Paints the avatar inside `bounds` (its diameter is the smaller side,
    // less room for the shadow); list delegates paint avatars without widgets.
    static void paint(QPainter& painter, const QRectF& bounds, const QString& seed, const QString& initials);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_seed;
    QString m_initials;
    int m_size;
};

} // namespace ostrel
