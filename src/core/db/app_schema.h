#pragma once

#include <QStringList>

namespace ostrel {

class SqlConnection;

namespace app_schema {

// Kept in SQLite's user_version.
inline constexpr int kVersion = 2;

// Brings a freshly keyed connection to the current schema: a new file gets
// every table, a version-1 file gains messages.rfc_message_id, and both get
// the indexes the message store's queries need. Runs as one transaction.
void prepare(SqlConnection& connection);

// The tables, in creation order.
QStringList tableNames();

} // namespace app_schema
} // namespace ostrel
