#include "features/mail/domain/thread_grouping.h"

#include <QHash>

#include <algorithm>

namespace ostrel {
namespace {

// A message without a thread id is a conversation of its own; the double
// slash keeps its key apart from every real thread id.
QString threadKeyOf(const StoredMessage& message)
{
    if (message.threadId) {
        return message.accountId + QLatin1Char('/') + *message.threadId;
    }
    return message.accountId + QStringLiteral("//") + message.remoteId;
}

// Newest first, every dated message before every undated one (a date before
// 1970 must not sort behind a message that has none).
bool newerThan(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a || !b) {
        return a.has_value() && !b.has_value();
    }
    return a->toMSecsSinceEpoch() > b->toMSecsSinceEpoch();
}

ThreadSummary summarize(QList<StoredMessage> group)
{
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return newerThan(a.sentAt, b.sentAt); });
    const bool hasUnread = std::any_of(group.begin(), group.end(), [](const auto& m) { return !m.isRead; });
    return ThreadSummary{.latest = group.first(), .count = static_cast<int>(group.size()), .hasUnread = hasUnread};
}

} // namespace

QList<ThreadSummary> groupIntoThreads(const QList<StoredMessage>& messages)
{
    QList<QList<StoredMessage>> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const auto& message : messages) {
        const auto key = threadKeyOf(message);
        const auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            groupIndex.insert(key, groups.size());
            groups.append({message});
        } else {
            groups[*found].append(message);
        }
    }

    QList<ThreadSummary> summaries;
    summaries.reserve(groups.size());
    for (auto& group : groups) {
        summaries.append(summarize(std::move(group)));
    }
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto& a, const auto& b) { return newerThan(a.latest.sentAt, b.latest.sentAt); });
    return summaries;
}

} // namespace ostrel
