#pragma once

#include "core/theme/row_button_list_view.h"
#include "features/mail/domain/stored_message.h"

#include <QDateTime>

namespace ostrel {

class MessageListModel;

// The rows of a folder page: subject over "sender · preview", the date at
// the right and, where the page has one, a row action button (wake or
// restore) after it. A click on the button runs the action; a click anywhere
// else opens the message.
class FolderListView : public RowButtonListView {
    Q_OBJECT
public:
    enum class RowAction { none, wake, restore };

    static constexpr int kRowHeight = 58;

    explicit FolderListView(RowAction action, QWidget* parent = nullptr);

    void showMessages(const QList<StoredMessage>& messages, const QDateTime& now);
    int rowCount() const;
    RowAction rowAction() const { return m_action; }

Q_SIGNALS:
    void rowClicked(const StoredMessage& message);
    void actionClicked(const StoredMessage& message);

protected:
    bool hasButton(int /*row*/) const override { return m_action != RowAction::none; }
    QString buttonTooltip() const override;
    void activate(int row, bool onButton) override;

private:
    RowAction m_action;
    MessageListModel* m_model;
    class RowDelegate;
    RowDelegate* m_delegate;
};

} // namespace ostrel
