#pragma once

#include <QStringList>

namespace ostrel {

class SqlConnection;

namespace app_schema {

// Kept in SQLite's user_version. Version 2 is the thirteen tables; version 3
// adds the message search index, kept up to date by every write; version 4
// indexes in the background and adds the table of messages not indexed yet
// (every stored message, when an older file is first opened).
inline constexpr int kVersion = 4;

// Brings a freshly keyed connection to the current schema: a new file gets
// every table, a version-1 file gains messages.rfc_message_id, older files
// get the search index (their messages marked unindexed), and every file the indexes the message store's
// queries need. Changes run as one transaction; a current file is only read.
// The connection must have been prepared for the search index.
void prepare(SqlConnection& connection);

// The tables, in creation order.
QStringList tableNames();

} // namespace app_schema
} // namespace ostrel
