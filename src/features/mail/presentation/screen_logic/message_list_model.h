#pragma once

#include "features/mail/presentation/screen_logic/message_list_item.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <vector>

namespace ostrel {

// The rows of the inbox list: conversations under day headings with the
// load-more tile, or plain search results.
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The whole row, a MessageListItem: what the row delegates paint from.
    static constexpr int ItemRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Conversations in the order given, a day heading before each one whose
    // day label differs from the one before, and the load-more tile last
    // when `hasMore`.
    void showConversations(const QList<ThreadSummary>& threads, const QDateTime& now, bool hasMore);
    // One row per message, no headings, no tile; with `dividers`, a thin
    // rule between every two rows.
    void showSearchResults(const QList<StoredMessage>& messages, bool dividers);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const MessageListItem& itemAt(int row) const { return m_items.at(static_cast<std::size_t>(row)); }
    // The row of the message with `key`, or -1.
    int rowOf(const QString& key) const;

private:
    void replace(std::vector<MessageListItem> items);

    std::vector<MessageListItem> m_items;
};

} // namespace ostrel
