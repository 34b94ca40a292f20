#pragma once

#include <QComboBox>

namespace ostrel {

// A drop-down list in the look of a text field, with the theme's chevron
// at its right end.
class SelectBox : public QComboBox {
public:
    explicit SelectBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ostrel
