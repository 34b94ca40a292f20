#pragma once

#include "features/mail/domain/thread_summary.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace ostrel {

// One row of the inbox list: a day heading, a conversation (shown by its
// latest message), or the "Load older mail" tile at the end.
struct MessageListItem {
    enum class Kind { daySeparator, message, loadMore };

    Kind kind = Kind::message;
    // The heading's text, for day separators.
    QString dayLabel;
    // The conversation's latest message, with its message count.
    ThreadSummary thread;
    // The conversation's unread flag; none for search results, whose own
    // read flag decides.
    std::optional<bool> conversationUnread;
    // A thin rule under the row, indented past the avatar.
    bool dividerBelow = false;

    bool isUnread() const { return conversationUnread.value_or(!thread.latest.isRead); }
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::MessageListItem)
