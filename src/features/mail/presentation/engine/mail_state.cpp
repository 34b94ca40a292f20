#include "features/mail/presentation/engine/mail_state.h"

#include <algorithm>

namespace ostrel {
namespace {

QList<StoredMessage> inState(const QList<StoredMessage>& messages, const QString& state)
{
    QList<StoredMessage> result;
    std::copy_if(messages.cbegin(), messages.cend(), std::back_inserter(result),
                 [&](const StoredMessage& message) { return message.screeningState == state; });
    return result;
}

} // namespace

MailState MailState::with(Changes changes) const
{
    MailState next;
    next.accounts = changes.accounts ? std::move(*changes.accounts) : accounts;
    next.messages = changes.messages ? std::move(*changes.messages) : messages;
    next.syncing = changes.syncing.value_or(syncing);
    next.error = std::move(changes.error);
    next.hasMore = changes.hasMore.value_or(hasMore);
    next.newArrivals = changes.newArrivals.value_or(newArrivals);
    next.unreadCount = changes.unreadCount.value_or(unreadCount);
    return next;
}

QList<StoredMessage> MailState::inbox() const
{
    return inState(messages, screening_states::accepted);
}

QList<StoredMessage> MailState::screening() const
{
    return inState(messages, screening_states::pending);
}


} // namespace ostrel
