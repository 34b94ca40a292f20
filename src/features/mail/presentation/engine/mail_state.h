#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// What the mail screens show, as one immutable value the mail controller
// replaces after every change.
struct MailState {
    // Ids of the connected accounts, in the order they were restored or connected.
    QStringList accounts;
    // The inbox headers of all accounts (every screening state), newest first.
    QList<StoredMessage> messages;
    // A sync or a connection is in progress.
    bool syncing = false;
    // One line about the last failed sync or connection.
    std::optional<QString> error;
    // At least one account may have more inbox messages than were loaded.
    bool hasMore = false;
    // Accepted inbox messages the last completed sync added.
    int newArrivals = 0;
    // Accepted, unread inbox messages of every account in the store, beyond
    // the loaded page too.
    int unreadCount = 0;

    // The fields a copy changes; the others are carried over, except `error`:
    // a copy that names no error has none, so any change clears a shown error.
    struct Changes {
        std::optional<QStringList> accounts;
        std::optional<QList<StoredMessage>> messages;
        std::optional<bool> syncing;
        std::optional<QString> error;
        std::optional<bool> hasMore;
        std::optional<int> newArrivals;
        std::optional<int> unreadCount;
    };
    MailState with(Changes changes) const;

    // Views of `messages`, in its order. Blocked messages are in neither list.
    QList<StoredMessage> inbox() const;
    QList<StoredMessage> screening() const;
    bool connected() const { return !accounts.isEmpty(); }

    bool operator==(const MailState&) const = default;
};

} // namespace ostrel
