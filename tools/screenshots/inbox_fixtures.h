#pragma once

#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QString>
#include <QWidget>

namespace ostrel {

// A mail controller over an in-memory store with the fixture mail: the
// inbox (bodies, attachments), senders waiting in screening, and mail filed
// in Archive, Snoozed and Sent; `moreAccounts` are connected besides the
// fixture's own. `withHostileMail` adds a message crafted to reach past the
// window (tags in its subject and sender, a deceptive link, a program).
InboxContext fixtureContext(const QStringList& moreAccounts = {}, bool withHostileMail = false);

// `page` inside the shell at `location`, with the fixture's counters.
QWidget* inShell(QWidget* page, const QString& location = QStringLiteral("/inbox"));

// The real inbox screen in the shell, over a mail controller whose store
// holds the fixture inbox (bodies, attachments, senders waiting in
// screening). `selectedId` picks the message of the reading pane;
// `searchQuery` puts the list in search mode.
QWidget* makeInboxFixture(const QString& selectedId = {}, const QString& searchQuery = {});

// The inbox reading the hostile message.
QWidget* makeHostileReaderFixture();
// The narrow inbox with the reader page of `openedId` on top (none: the list).
QWidget* makeNarrowInboxFixture(const QString& openedId = {});

} // namespace ostrel
