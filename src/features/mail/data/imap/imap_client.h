#pragma once

#include "features/mail/domain/imap_config.h"
#include "features/mail/data/imap/imap_inbox_status.h"
#include "features/mail/data/imap/mail_connection_settings.h"
#include "features/mail/data/imap/operation_deadline.h"
#include "features/mail/data/imap/read_budget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct mailimap; // NOLINT(readability-identifier-naming): libetpan's session type

namespace ostrel {

// A mailbox as LIST reports it: its name as the server spells it (modified
// UTF-7, handed back unchanged) and its attributes lower-cased without the
// backslash ("trash", "junk", "haschildren").
struct ListedMailbox {
    QByteArray name;
    QList<QByteArray> attributes;

    bool has(const QByteArray& attribute) const { return attributes.contains(attribute); }
};

enum class ImapFlag : std::uint8_t { seen, flagged, deleted };

// One blocking IMAP connection over libetpan. The first command connects
// (implicit TLS, certificate checked before LOGIN) and logs in; from then on
// the whole conversation has the settings' imapOperationLimit and may read
// imapReadLimit bytes, past either of which it fails as on a lost connection
// (with a text that says which). Failures raise MailServerException
// naming the step, with the server's answer when it refused a command. Not
// thread-safe: one caller at a time.
class ImapClient {
public:
    ImapClient(ImapConfig config, MailConnectionSettings settings);
    // Drops the connection without sending anything.
    ~ImapClient();
    ImapClient(const ImapClient&) = delete;
    ImapClient& operator=(const ImapClient&) = delete;

    ImapInboxStatus select(const QByteArray& mailbox);
    // UIDs of the messages in first:last, as the server lists them.
    std::vector<quint32> fetchUids(quint32 first, quint32 last);
    // The message's size in bytes (RFC822.SIZE) by UID; nothing when the
    // server reports none, as for a UID that does not exist.
    std::optional<qint64> messageSize(quint32 uid);
    // The whole message by UID (BODY.PEEK[]); nothing when there is no such UID.
    std::optional<QByteArray> fetchWholeMessage(quint32 uid);
    // Whether the connection was given up for reading more than it may.
    bool readLimitReached() const;
    void storeFlag(quint32 uid, ImapFlag flag, bool add);
    std::vector<ListedMailbox> list(const QByteArray& pattern);
    void moveMessages(const std::vector<quint32>& uids, const QByteArray& mailbox);
    // Expunges this one message where the server offers UID EXPUNGE
    // (UIDPLUS); otherwise a plain EXPUNGE.
    void expunge(quint32 uid);
    std::vector<quint32> searchMessageId(const QString& messageId);
    // LOGOUT when logged in; then the connection is gone. Never fails.
    void logout();

private:
    void ensureLoggedIn();
    // The UID of the selected mailbox's last message.
    quint32 lastUid();
    void dropConnection();
    [[noreturn]] void fail(int code, const QString& step) const;

    ImapConfig m_config;
    MailConnectionSettings m_settings;
    mailimap* m_imap;
    std::shared_ptr<const OperationDeadline> m_deadline;
    std::shared_ptr<ReadBudget> m_readBudget;
    bool m_loggedIn = false;
};

} // namespace ostrel
