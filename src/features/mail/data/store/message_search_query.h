#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>
#include <QString>

namespace ostrel {

class SqlConnection;

namespace message_search_query {

// The account's messages in state "accepted" for which the case-folded
// sender address, sender name, subject, preview or stored plain-text body
// holds `foldedText` (folded by foldCase, not empty); newest first, at most
// `limit`. The search index names the indexed messages that may hold the
// text; those and the messages not indexed yet are each checked exactly (so
// right after an upgrade, before the index has caught up, a search reads
// every message as a scan would). A text too short for the index is checked
// against every message, newest first, until `limit` are found.
QList<StoredMessage> find(SqlConnection& sql, const QString& accountId, const QString& foldedText, int limit);

} // namespace message_search_query
} // namespace ostrel
