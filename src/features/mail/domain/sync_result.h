#pragma once

#include "features/mail/domain/sync_cursor.h"

#include <QStringList>

namespace ostrel {

// What one synchronize step returns. With `reset` set the caller drops every
// local message of the account before applying the ids.
struct SyncResult {
    SyncCursorData cursor;
    QStringList newIds;
    QStringList deletedIds;
    bool reset = false;

    bool operator==(const SyncResult&) const = default;
};

} // namespace ostrel
