#include "features/mail/presentation/screen_logic/message_list_model.h"

#include "features/mail/domain/day_sections.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

namespace ostrel {

void MessageListModel::showConversations(const QList<ThreadSummary>& threads, const QDateTime& now, bool hasMore)
{
    std::vector<MessageListItem> items;
    items.reserve(static_cast<std::size_t>(threads.size()) * 2 + 1);
    std::optional<QString> previousLabel;
    for (const auto& thread : threads) {
        const QString label = dayLabel(thread.latest.sentAt, now);
        if (label != previousLabel) {
            items.push_back({MessageListItem::Kind::daySeparator, label, {}, std::nullopt});
            previousLabel = label;
        }
        items.push_back({MessageListItem::Kind::message, {}, thread, thread.hasUnread});
    }
    if (hasMore) {
        items.push_back({MessageListItem::Kind::loadMore, {}, {}, std::nullopt});
    }
    replace(std::move(items));
}

void MessageListModel::showSearchResults(const QList<StoredMessage>& messages, bool dividers)
{
    std::vector<MessageListItem> items;
    items.reserve(static_cast<std::size_t>(messages.size()));
    for (const auto& message : messages) {
        const bool last = &message == &messages.constLast();
        items.push_back({MessageListItem::Kind::message, {}, ThreadSummary{message, 1, !message.isRead}, std::nullopt,
                         dividers && !last});
    }
    replace(std::move(items));
}

void MessageListModel::replace(std::vector<MessageListItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto& item = itemAt(index.row());
    if (role == ItemRole) {
        return QVariant::fromValue(item);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (item.kind) {
        case MessageListItem::Kind::daySeparator:
            return item.dayLabel;
        case MessageListItem::Kind::loadMore:
            return QStringLiteral("Load older mail");
        case MessageListItem::Kind::message:
            return item.thread.latest.fromDisplay.value_or(item.thread.latest.fromAddress) + QStringLiteral(": ")
                + subjectText(item.thread.latest.subject);
        }
    }
    return {};
}

int MessageListModel::rowOf(const QString& key) const
{
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        if (m_items[row].kind == MessageListItem::Kind::message && m_items[row].thread.latest.key() == key) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

} // namespace ostrel
