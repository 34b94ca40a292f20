#pragma once

#include "features/mail/domain/stored_message.h"

#include <QDateTime>
#include <QListView>

namespace ostrel {

class MessageListModel;

// The rows of a folder page: subject over "sender · preview", the date at
// the right and, where the page has one, a row action button (wake or
// restore) after it. A click on the button runs the action; a click anywhere
// else opens the message.
class FolderListView : public QListView {
    Q_OBJECT
public:
    enum class RowAction { none, wake, restore };

    static constexpr int kRowHeight = 58;

    explicit FolderListView(RowAction action, QWidget* parent = nullptr);

    void showMessages(const QList<StoredMessage>& messages, const QDateTime& now);
    int rowCount() const;
    RowAction rowAction() const { return m_action; }
    // Where the action button of `row` is, in viewport coordinates; empty
    // without a row action.
    QRect actionRect(int row) const;

Q_SIGNALS:
    void rowClicked(const StoredMessage& message);
    void actionClicked(const StoredMessage& message);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    const StoredMessage* messageAt(QPoint position) const;

    RowAction m_action;
    MessageListModel* m_model;
    class RowDelegate;
    RowDelegate* m_delegate;
};

} // namespace ostrel
