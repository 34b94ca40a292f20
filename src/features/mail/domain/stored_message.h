#pragma once

#include "features/mail/domain/mail_vocabulary.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

// The flags setMessageFlags may change; an absent field stays as it is.
struct MessageFlags {
    std::optional<bool> isRead;
    std::optional<bool> isStarred;
    std::optional<QString> screeningState;
};

// A user's change to one stored message: its folder, its flags, or both.
struct MessageChange {
    QString accountId;
    QString remoteId;
    std::optional<QString> folder;
    MessageFlags flags;
};

// The header of one message as the store keeps it.
struct StoredMessage {
    QString accountId;
    QString remoteId;
    std::optional<QString> threadId;
    QString fromAddress;
    std::optional<QString> fromDisplay;
    std::optional<QString> subject;
    std::optional<QString> preview;
    std::optional<QDateTime> sentAt;
    bool isRead = false;
    bool isStarred = false;
    std::optional<QString> rfcMessageId;
    QString screeningState = screening_states::pending;

    QString key() const { return messageKey(accountId, remoteId); }

    StoredMessage withFlags(const MessageFlags& flags) const
    {
        auto copy = *this;
        copy.isRead = flags.isRead.value_or(isRead);
        copy.isStarred = flags.isStarred.value_or(isStarred);
        copy.screeningState = flags.screeningState.value_or(screeningState);
        return copy;
    }

    bool operator==(const StoredMessage&) const = default;
};

} // namespace ostrel
