#pragma once

#include "core/db/sql_connection.h"
#include "features/mail/domain/stored_message.h"

#include <QString>

// Writes to one message row, for the store's operations that change a
// message inside a larger transaction.
namespace ostrel::message_rows {

// Sets the flags present in `flags` on the message stored under `key`.
void writeFlags(SqlConnection& sql, const QString& key, const MessageFlags& flags);
// Files the message in `folder`, making the folder's row when it has none.
void file(SqlConnection& sql, const QString& accountId, const QString& remoteId, const QString& folder);

} // namespace ostrel::message_rows
