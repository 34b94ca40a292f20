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
// `limit`. The search index names the messages that may hold the text, each
// of which is checked exactly; a text too short for the index is checked
// against every message, newest first, until `limit` are found.
QList<StoredMessage> find(SqlConnection& sql, const QString& accountId, const QString& foldedText, int limit);

} // namespace message_search_query
} // namespace ostrel
