#include "features/mail/domain/thread_grouping.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace ostrel {
namespace {

// Account, whether the message has a thread id, and that id or else the
// message's own remote id: a message without a thread id is a conversation of
// its own. Kept as separate parts rather than joined text so that no thread
// id (Graph's base64 conversation ids may hold "/") can pass for another key.
using ThreadKey = std::tuple<QString, bool, QString>;

ThreadKey threadKeyOf(const StoredMessage& message)
{
    return {message.accountId, message.threadId.has_value(), message.threadId.value_or(message.remoteId)};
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
    std::map<ThreadKey, qsizetype> groupIndex;
    for (const auto& message : messages) {
        const auto [found, isNew] = groupIndex.try_emplace(threadKeyOf(message), groups.size());
        if (isNew) {
            groups.append({message});
        } else {
            groups[found->second].append(message);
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
