#pragma once

#include <QListView>

class QPainter;

namespace ostrel {

// A list of painted rows that open on a click, each of which may carry one
// square button at its right end (delete, wake, restore). It follows the
// pointer for the button's hover look, shows the button's tooltip, points
// with the hand over rows that open, and tells a click on the button from a
// click anywhere else on the row. Subclasses say which rows open, which
// carry the button, and what a click does.
class RowButtonListView : public QListView {
public:
    explicit RowButtonListView(QWidget* parent = nullptr);

    // The button of `row` in viewport coordinates; empty where the row has
    // none (or there is no such row).
    QRect buttonRect(int row) const;
    // The pointer over the viewport; (-1, -1) while it is elsewhere.
    QPoint pointer() const { return m_pointer; }

    // The button's square at the right end of a row's rectangle.
    static QRect buttonSquare(const QRect& row);
    // The button in `square`: `icon` in the secondary colour, or in `accent`
    // on a tinted square while the pointer is over it.
    void paintButton(QPainter& painter, const QRect& square, const QString& icon, const QColor& accent) const;

protected:
    // Whether a click on `row` does something (a section label does not).
    virtual bool opens(int /*row*/) const { return true; }
    virtual bool hasButton(int row) const = 0;
    virtual QString buttonTooltip() const = 0;
    // A left click on a row that opens, on its button or elsewhere.
    virtual void activate(int row, bool onButton) = 0;

    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPoint m_pointer {-1, -1};
};

} // namespace ostrel
