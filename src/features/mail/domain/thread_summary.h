#pragma once

#include "features/mail/domain/stored_message.h"

namespace ostrel {

// One row of the conversation list.
struct ThreadSummary {
    StoredMessage latest;
    int count = 1;
    bool hasUnread = false;

    bool operator==(const ThreadSummary&) const = default;
};

} // namespace ostrel
