/*
 * Picks the part of a message body an AI request works on, reads it as plain text and puts the
 * answer in its place.
 */
#include "features/composer/presentation/ai_target.h"

#include <QPlainTextEdit>

namespace ostrel {

QTextCursor aiTargetIn(const QPlainTextEdit& body, const QString& quoted)
{
    QTextCursor target = body.textCursor();
    if (!target.hasSelection()) {
        const QString text = body.toPlainText();
        // Searches from the end, so the same words typed higher up are not taken for the
        // quotation.
        const qsizetype quotation = quoted.isEmpty() ? -1 : text.lastIndexOf(quoted);
        target.setPosition(0);
        target.setPosition(static_cast<int>(quotation < 0 ? text.size() : quotation), QTextCursor::KeepAnchor);
    }
    return target;
}

QString plainTextOf(const QTextCursor& cursor)
{
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void replaceAiTarget(QTextCursor target, const QString& text)
{
    const QString replaced = plainTextOf(target);
    // Counts the trailing whitespace to put back: replacing "Hi\n\n" with " Hello " keeps 2
    // characters and gives "Hello\n\n".
    qsizetype kept = 0;
    while (kept < replaced.size() && replaced.at(replaced.size() - 1 - kept).isSpace()) {
        ++kept;
    }
    target.beginEditBlock();
    target.insertText(text.trimmed() + replaced.right(kept));
    target.endEditBlock();
}

} // namespace ostrel
