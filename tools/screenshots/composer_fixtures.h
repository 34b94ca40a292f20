#pragma once

#include <QWidget>

namespace ostrel {

enum class ComposerFixture {
    // A new message with two mailboxes, Cc shown, a signature and two files.
    newMessage,
    // A reply whose body a local model has rewritten into the suggestion box.
    replyWithSuggestion,
    // A send without a recipient: the error line.
    sendError,
};

// The compose window open over the inbox in the shell.
QWidget* makeComposerFixture(ComposerFixture fixture);
// "/drafts" with two outbox entries and three drafts.
QWidget* makeDraftsFixture();
QWidget* makeNewWritingActionDialogFixture();
// The questions asked before sending: a mentioned attachment that is not
// there, and a message larger than its provider takes.
QWidget* makeMissingAttachmentQuestionFixture();
QWidget* makeOversizeQuestionFixture();

} // namespace ostrel
