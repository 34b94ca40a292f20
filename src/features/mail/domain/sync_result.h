#pragma once

#include "features/mail/domain/sync_cursor.h"

#include <QStringList>

namespace ostrel {

// What one synchronize step returns. With `reset` set the caller drops every
// local message of the account before applying the ids.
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

    bool operator==(const SyncResult&) const = default;
};

} // namespace ostrel
