#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>
#include <QWidget>

namespace ostrel {

// A realistic inbox over the last days, relative to `now`.
QList<StoredMessage> fixtureInbox(const QDateTime& now);

// A message kept in a folder other than the inbox.
struct FiledMessage {
    StoredMessage message;
    QString folder;
};

// Mail filed away: archived, deleted, snoozed and sent, relative to `now`.
QList<FiledMessage> fixtureFolders(const QDateTime& now);

// Senders waiting for review: one plain, one whose name carries another
// address, one whose domain mixes scripts, one at a public mail service.
QList<StoredMessage> fixtureStrangers(const QDateTime& now);

// The inbox list panel alone, with one row selected.
QWidget* makeMessageListFixture();

// The inbox before any mailbox is connected: in a build without sign-in,
// with a connection error; in a build with it; while the browser signs in.
enum class ConnectPromptFixture { withoutSignIn, withSignIn, signingIn };
QWidget* makeConnectPromptFixture(ConnectPromptFixture fixture);

// The IMAP dialog filled in, and the snooze dialog with its date picker open.
QWidget* makeImapDialogFixture();
QWidget* makeSnoozeDialogFixture();

} // namespace ostrel
