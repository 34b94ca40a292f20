#pragma once

#include <QWidget>

namespace ostrel {

// A keyboard key shown as a shortcut hint ("E", "Shift", "Del").
class KeyCap : public QWidget {
public:
    explicit KeyCap(QString label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Draws a key cap for `label` with its top-left corner at `origin`; list
    // delegates paint key caps without widgets. Returns the width drawn.
    static int paint(QPainter& painter, QPoint origin, const QString& label);
    static QSize sizeFor(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

} // namespace ostrel
