#pragma once

#include <QLayout>

#include <vector>

namespace ostrel {

// Lays its items out left to right, starting a new row when the next item
// would not fit, with the same gap between items and between rows.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside `rect` (only measures when `apply` is false)
    // and returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    int m_gap;
    std::vector<QLayoutItem*> m_items;
};

} // namespace ostrel
