#pragma once

#include <QString>
#include <chrono>

namespace ostrel {

class SqlConnection;

// A full-text index over the texts a message search looks at: sender
// address, sender name, subject, preview and the stored plain-text body,
// each case-folded (foldCase). It is an SQLite FTS5 table of three-character
// tokens that keeps neither the texts nor token positions, so it answers
// "which messages hold every three-character piece of this text": all the
// messages that hold the text, and perhaps a few more, which the caller
// checks exactly. Its rows are keyed by messages.rowid.
//
// Writes do not index: whoever changes a message's texts, or deletes the
// message, marks its rowid unindexed in the same transaction, which costs
// one small insert. indexSome() later brings the marked rows up to date, a
// few at a time. So at any moment every message is either indexed as it is
// now or marked, and a search looks at the marked ones itself.
namespace message_search_index {

// Makes the fold function that the statements below use known to the
// connection; every connection that indexes messages needs it.
void prepareConnection(SqlConnection& sql);

// Creates the index and the table of unindexed marks; the index starts
// empty, so an existing file also calls markEverythingUnindexed().
void create(SqlConnection& sql);
// Creates the table of unindexed marks alone, for a file whose index is
// complete.
void createUnindexedMarks(SqlConnection& sql);
void markEverythingUnindexed(SqlConnection& sql);

// Marks the message with that id (messages.id); run after the change of an
// existing or new message, before the deletion of one.
void markUnindexed(SqlConnection& sql, const QString& messageId);
// Run before the account's messages are deleted.
void markAccountUnindexed(SqlConnection& sql, const QString& accountId);

// Indexes marked messages in rowid order (a deleted one loses its index
// row) and removes their marks, until none is left or `budget` has been
// spent, as one transaction: a crash keeps either the new index rows or the
// marks. Returns whether marks are left.
bool indexSome(SqlConnection& sql, std::chrono::nanoseconds budget);

// Whether the folded text is long enough for the index to narrow the search
// (three characters); shorter texts must be looked for in every message.
bool canNarrow(const QString& foldedText);
// A SELECT of the messages.rowid of every message that may hold a folded
// text, for use inside "rowid IN (…)": the indexed messages the index names
// and every unindexed one. The statement's parameter number `parameter`
// must be bound to candidateQuery(text).
QString candidateRowids(int parameter);
QString candidateQuery(const QString& foldedText);
// Whether any message may hold the folded text (which canNarrow accepts).
bool mayHold(SqlConnection& sql, const QString& foldedText);

} // namespace message_search_index
} // namespace ostrel
