#pragma once

#include <QString>
#include <QWidget>

namespace ostrel {

// The real inbox screen in the shell, over a mail controller whose store
// holds the fixture inbox (bodies, attachments, senders waiting in
// screening). `selectedId` picks the message of the reading pane;
// `searchQuery` puts the list in search mode.
QWidget* makeInboxFixture(const QString& selectedId = {}, const QString& searchQuery = {});

// The narrow inbox with the reader page of `openedId` on top (none: the list).
QWidget* makeNarrowInboxFixture(const QString& openedId = {});

} // namespace ostrel
