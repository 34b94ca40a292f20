#pragma once

#include "features/mail/domain/stored_message.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QVariantAnimation>

namespace ostrel {

class MessageListModel;
class MessageRowDelegate;
struct MessageListItem;

// The painted list of inbox rows. It turns the pointer into row gestures:
// a click, a right click or a long press (the context menu), a sideways
// swipe (towards the end archives, towards the start deletes), and a click on
// the load-more tile.
class MessageListView : public QListView {
    Q_OBJECT
public:
    // How long a press must last to open the context menu.
    static constexpr int kLongPressMs = 550;
    // How far a row must be dragged before it follows the pointer sideways.
    static constexpr int kSwipeStart = 12;
    // The share of the row's width a swipe must reach to act.
    static constexpr double kSwipeCommit = 0.35;
    // How long a row's hover tint takes to fade in.
    static constexpr int kHoverFadeMs = 160;

    explicit MessageListView(bool desktop, QWidget* parent = nullptr);

    MessageListModel* listModel() const { return m_model; }
    MessageRowDelegate* rowDelegate() const { return m_delegate; }
    // The row's rectangle for the message with `key`, in viewport coordinates.
    QRect rowRect(const QString& key) const;

Q_SIGNALS:
    void rowClicked(const StoredMessage& message);
    void loadMoreClicked();
    void menuRequested(const StoredMessage& message, QPoint globalPosition);
    void swiped(const StoredMessage& message, bool towardsEnd);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const MessageListItem* itemAt(QPoint position) const;
    void openMenuFromLongPress();
    void endSwipe(bool act);
    void followHover(const QModelIndex& index);

    MessageListModel* m_model;
    MessageRowDelegate* m_delegate;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
    int m_swipeOffset = 0;
    bool m_swiping = false;
    bool m_pressConsumed = false;
    QTimer m_longPress;
    QPersistentModelIndex m_hovered;
    QVariantAnimation m_hoverFade;
};

} // namespace ostrel
