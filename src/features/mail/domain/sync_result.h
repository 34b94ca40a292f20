#pragma once

#include "features/mail/domain/sync_cursor.h"

#include <QStringList>

namespace ostrel {

// What one synchronize step returns: `reset` says the server could not go on
// from the old cursor.
struct SyncResult {
    SyncCursorData cursor;
    QStringList newIds;
    // Gone from the mailbox: removed wherever the local copy is filed.
    QStringList deletedIds;
    // Moved out of the synced inbox (by another client, or by our own
    // archive or delete): removed only where the local copy is still filed
    // in the inbox.
    QStringList leftInboxIds;
    bool reset = false;
    // With `reset`: the stored ids still name the same messages, so the local
    // copies stay with their state (read, star, folder) and only what is
    // listed again is refreshed. Otherwise the account's server messages are
    // dropped before the ids are applied.
    bool idsStayValid = false;
    // The provider names its messages differently from before: the stored
    // ones are renamed (MailProvider::renamedIds) before the rest of this
    // result is applied, so what is listed again finds them.
    bool storedIdsRenamed = false;

    bool operator==(const SyncResult&) const = default;
};

} // namespace ostrel
