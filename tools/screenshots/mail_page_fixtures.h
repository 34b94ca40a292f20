#pragma once

#include <QString>
#include <QWidget>

namespace ostrel {

struct FolderPage;

// The pages beside the inbox, in the shell, over the fixture mail.
QWidget* makeFolderFixture(const FolderPage& page, const QString& location);
QWidget* makeStarredFixture();
// With `decided`, the first card has just been accepted and its notice shows.
QWidget* makeScreeningFixture(bool decided = false);
QWidget* makeNoAccountScreeningFixture();
// The narrow inbox with its search page open, searching for `text`.
QWidget* makeSearchPageFixture(const QString& text);
// The desktop inbox under the command palette, searching for `text`.
QWidget* makeCommandPaletteFixture(const QString& text);
QWidget* makeDomainBlockDialogFixture();
// The warning before an attached program is saved.
QWidget* makeRunnableAttachmentWarningFixture();
// The question before a link that leads to another host than it shows.
QWidget* makeOtherHostQuestionFixture();

} // namespace ostrel
