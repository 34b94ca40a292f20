#pragma once

#include <QString>

namespace ostrel {

class SqlConnection;

// A full-text index over the texts a message search looks at: sender
// address, sender name, subject, preview and the stored plain-text body,
// each case-folded (foldCase). It is an SQLite FTS5 table of three-character
// tokens that keeps neither the texts nor token positions, so it answers
// "which messages hold every three-character piece of this text": all the
// messages that hold the text, and perhaps a few more, which the caller
// checks exactly. Its rows are keyed by messages.rowid; whoever changes a
// message's texts updates its row in the same transaction.
namespace message_search_index {

// Makes the fold function that the statements below use known to the
// connection; every connection that writes messages needs it.
void prepareConnection(SqlConnection& sql);

void create(SqlConnection& sql);
// Indexes every stored message afresh, as one merged index.
void rebuild(SqlConnection& sql);

// Adds or replaces the row of the message with that id (messages.id) from
// its stored header and body; nothing for an unknown message.
void indexMessage(SqlConnection& sql, const QString& messageId);
// Run before the messages rows themselves are deleted.
void unindexMessage(SqlConnection& sql, const QString& messageId);

// Whether the folded text is long enough for the index to narrow the search
// (three characters); shorter texts must be looked for in every message.
bool canNarrow(const QString& foldedText);
// A SELECT of the messages.rowid of every message that may hold a folded
// text, for use inside "rowid IN (…)": the statement's parameter number
// `parameter` must be bound to candidateQuery(text).
QString candidateRowids(int parameter);
QString candidateQuery(const QString& foldedText);
// Whether any message may hold the folded text (which canNarrow accepts).
bool mayHold(SqlConnection& sql, const QString& foldedText);

} // namespace message_search_index
} // namespace ostrel
