#pragma once

#include "features/mail/domain/imap_config.h"
#include "features/mail/data/imap/imap_inbox_status.h"
#include "features/mail/data/imap/mail_connection_settings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel::testing {

// The throw-away servers of scripts/with-mail-servers.sh, seen from the
// server side: seeding and inspecting mailboxes with doveadm, the raw IMAP
// log of a user's sessions, and the SMTP recorder's log.

QString mailEnv(const char* name);
QString testAddress(const QString& user);

// Settings for `user` on the test Dovecot (IMAPS) and the SMTP recorder.
ImapConfig testImapConfig(const QString& user);
// Certificates are checked against the run's test CA.
MailConnectionSettings testConnectionSettings(std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout);

struct ServerMessage {
    QString mailbox;
    quint32 uid = 0;
    QStringList flags; // sorted, without \\Recent
    QString messageId;
};

class Dovecot {
public:
    // Runs doveadm on the test configuration; fails the test when it does.
    static QByteArray doveadm(const QStringList& arguments, const QByteArray& input = {});
    static void save(const QString& user, const QByteArray& message, const QString& mailbox = QStringLiteral("INBOX"));
    // Every message of every mailbox of the user.
    static QList<ServerMessage> messages(const QString& user);
    // The user's message with this Message-ID; an empty mailbox name when there is none.
    static ServerMessage find(const QString& user, const QString& messageId);
    static QByteArray messageText(const QString& user, const QString& mailbox, quint32 uid);
    static ImapInboxStatus inboxStatus(const QString& user);
    // Empties every mailbox of the user.
    static void wipe(const QString& user);

    // From now on the user's IMAP commands are logged (after login, so no password).
    static void startCommandLog(const QString& user);
    // The commands of the user's logged sessions, without their tags, oldest
    // first, once `sessions` of them have logged out; the log is emptied.
    // (Dovecot writes a session's log as it ends, after the client is gone.)
    static QStringList takeCommands(const QString& user, int sessions = 1);

    // The Maildir of the user's INBOX, where new mail arrives.
    static QString inboxArrivalDirectory(const QString& user);
};

// Waits on the event loop, woken by changes inside `directory`, until
// `done` holds; gives up after a minute so that a broken test cannot hang.
bool waitForChangesIn(const QString& directory, const std::function<bool()>& done);

// A small message with the given subject and Message-ID.
QByteArray testMessage(const QString& subject, const QString& messageId);

// The messages the SMTP recorder received, oldest first; "data" is decoded.
QList<QJsonObject> recordedMessages();
QByteArray recordedData(const QJsonObject& message);
void clearRecordedMessages();

} // namespace ostrel::testing
