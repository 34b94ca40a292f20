#pragma once

#include <QWidget>

namespace ostrel {

// One line of text cut with an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A style sheet may change the font after the layout asked for the size.
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace ostrel
