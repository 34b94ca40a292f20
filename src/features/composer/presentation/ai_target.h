#pragma once

#include <QString>
#include <QTextCursor>

class QPlainTextEdit;

namespace ostrel {

// The part of the body an AI request works on: the selection, else the
// user's own text above `quoted` (the quotation of the answered or forwarded
// message, which is never rewritten) when the body holds it, else all of it.
// The cursor follows the user's later edits.
QTextCursor aiTargetIn(const QPlainTextEdit& body, const QString& quoted);

// The selected text of `cursor` with plain line breaks (a selection reads
// paragraph ends as U+2029).
QString plainTextOf(const QTextCursor& cursor);

// The target becomes `text`, as one edit Ctrl+Z takes back; the blank lines
// that parted it from what follows stay.
void replaceAiTarget(QTextCursor target, const QString& text);

} // namespace ostrel
