#pragma once

#include <QPoint>
#include <QWidget>

class QScrollArea;

namespace ostrel {

class OstrelPanel;

// A sheet that slides up from the foot of a window over a veil that dims
// the window. It is at most 720 pixels wide, follows the window's size and
// scrolls its content when the window is too short for it. A click on the
// veil, Escape, and dragging the grip at its top far enough down each ask
// the subclass to dismiss it; the subclass closes it with closeSheet() once
// it has done what closing means to it.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // True from the moment it starts closing until it is deleted.
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    // The sheet closed; it is deleted soon after.
    void closed();

protected:
    // A sheet over `window`, hidden until slideUp().
    explicit BottomSheet(QWidget* window);

    // Puts `content` into the sheet, below the grip; the sheet is as tall as
    // the content's size hint asks, as far as the window has room.
    void setContent(QWidget* content);
    // Covers the window and slides the sheet up from its foot; the content
    // is set by then.
    void slideUp();
    // Hides the sheet, says closed() and deletes it later; only the first
    // call does anything.
    void closeSheet();
    // The user asked to close the sheet (veil, Escape or grip).
    virtual void dismissRequested() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placePanel();
    void followGrip(const QMouseEvent& event);

    OstrelPanel* m_panel;
    QScrollArea* m_scroll;
    // The grip at the top: dragged down far enough, it asks to close.
    QWidget* m_grip;
    QWidget* m_content = nullptr;
    QPoint m_dragStart;
    // How far below its place the sheet is while it slides up.
    int m_offset = 0;
    bool m_closing = false;
};

} // namespace ostrel
