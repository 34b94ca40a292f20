#pragma once

#include "features/mail/domain/sync_cursor.h"

#include <QString>

namespace ostrel {

// A sync cursor as JSON object text, keys in the cursor's order; values are
// null, integers or text.
QString encodeSyncCursor(const SyncCursorData& cursor);

// Raises DatabaseException when the text is not a JSON object or holds a
// value of another kind.
SyncCursorData decodeSyncCursor(const QString& json);

} // namespace ostrel
