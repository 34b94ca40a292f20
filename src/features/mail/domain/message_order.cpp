#include "features/mail/domain/message_order.h"

#include <algorithm>

namespace ostrel {

qint64 sortTimeOf(const StoredMessage& message)
{
    return message.sentAt ? message.sentAt->toMSecsSinceEpoch() : 0;
}

void sortNewestFirst(QList<StoredMessage>& messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return sortTimeOf(a) > sortTimeOf(b); });
}

void sortOldestFirst(QList<StoredMessage>& messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return sortTimeOf(a) < sortTimeOf(b); });
}

} // namespace ostrel
