#pragma once

#include "features/mail/domain/sent_copy.h"

#include <QString>

#include <optional>

namespace ostrel {

// What a send handed to the server.
struct SentMessage {
    // The Message-ID of the message that went out; absent when the server
    // gives it one of its own.
    std::optional<QString> rfcMessageId;
    // What to file in the account's Sent mailbox; absent when the server
    // files sent mail itself.
    std::optional<SentCopy> copy;

    bool operator==(const SentMessage&) const = default;
};

} // namespace ostrel
