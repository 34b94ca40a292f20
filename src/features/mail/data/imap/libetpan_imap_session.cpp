#include "features/mail/data/imap/libetpan_imap_session.h"

#include "core/async/run_on_worker.h"
#include "core/errors/mail_server_exception.h"
#include "features/mail/data/mime/gmime_runtime.h"
#include "features/mail/data/imap/imap_client.h"
#include "features/mail/data/mime/mime_budget.h"
#include "features/mail/data/mime/mime_message_decoder.h"
#include "features/mail/domain/unreadable_message.h"
#include "features/mail/data/mime/outgoing_message.h"
#include "features/mail/data/imap/smtp_sender.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ostrel {

namespace {

const QByteArray kInbox = QByteArrayLiteral("INBOX");

std::optional<QByteArray> mailboxWith(const std::vector<ListedMailbox>& mailboxes, const QByteArray& attribute)
{
    const auto found = std::find_if(mailboxes.begin(), mailboxes.end(),
                                    [&](const ListedMailbox& mailbox) { return mailbox.has(attribute); });
    return found == mailboxes.end() ? std::nullopt : std::optional(found->name);
}

// The top level first (LIST "" "%"); servers that keep every folder under a
// namespace prefix ("INBOX/Trash") show special-use folders only further
// down, so the whole hierarchy is asked before concluding there is none.
// Without that, deleting on such a server would expunge the message.
std::vector<ListedMailbox> mailboxesToSearch(ImapClient& client, const QByteArray& attribute)
{
    auto mailboxes = client.list("%");
    if (!mailboxWith(mailboxes, attribute)) {
        mailboxes = client.list("*");
    }
    return mailboxes;
}

void moveToTrashOn(ImapClient& client, quint32 uid)
{
    if (const auto trash = mailboxWith(mailboxesToSearch(client, "trash"), "trash")) {
        client.moveMessages({uid}, *trash);
        return;
    }
    // No trash at all: delete for good, but only this message; a plain
    // EXPUNGE would also remove whatever another client marked \Deleted.
    client.storeFlag(uid, ImapFlag::deleted, true);
    client.expunge(uid);
}

void moveToArchiveOn(ImapClient& client, quint32 uid)
{
    for (const QByteArray& attribute : {QByteArrayLiteral("archive"), QByteArrayLiteral("trash")}) {
        if (const auto mailbox = mailboxWith(mailboxesToSearch(client, attribute), attribute)) {
            client.moveMessages({uid}, *mailbox);
            return;
        }
    }
    // Neither: the server copy stays in INBOX and the archive is local.
}

void moveToJunkOn(ImapClient& client, quint32 uid)
{
    if (const auto junk = mailboxWith(mailboxesToSearch(client, "junk"), "junk")) {
        client.moveMessages({uid}, *junk);
        return;
    }
    moveToTrashOn(client, uid);
}

// Moves the messages with `messageId` from the first mailbox that has one
// of `attributes` (in that order) and holds any, back to INBOX.
void restoreOn(ImapClient& client, const QString& messageId, std::initializer_list<QByteArray> attributes)
{
    for (const auto& attribute : attributes) {
        const auto mailboxes = mailboxesToSearch(client, attribute);
        const auto source = mailboxWith(mailboxes, attribute);
        const bool inboxListed = std::any_of(mailboxes.begin(), mailboxes.end(), [](const ListedMailbox& mailbox) {
            return mailbox.name.compare(kInbox, Qt::CaseInsensitive) == 0;
        });
        if (!source || !inboxListed) {
            continue;
        }
        client.select(*source);
        const auto uids = client.searchMessageId(messageId);
        if (!uids.empty()) {
            client.moveMessages(uids, kInbox);
            return;
        }
    }
}

// The whole message, unless it is larger than a message read here may be:
// then nothing (more) is downloaded and it is UnreadableMessage, so that it
// never stops the account's sync, also when the server said it was smaller.
std::optional<QByteArray> fetchWithinBudget(ImapClient& client, quint32 uid)
{
    if (const auto size = client.messageSize(uid)) {
        MimeBudget::checkSize(*size);
    }
    try {
        return client.fetchWholeMessage(uid);
    } catch (const MailServerException&) {
        if (!client.readLimitReached()) {
            throw;
        }
    }
    throw UnreadableMessage(
        QStringLiteral("This message was not read: the server sent more of it than a connection may read."));
}

QString newMessageIdToken()
{
    auto* random = QRandomGenerator::system();
    return QStringLiteral("%1.%2").arg(random->generate64(), 16, 16, QLatin1Char('0')).arg(random->generate64(), 16, 16,
                                                                                           QLatin1Char('0'));
}

} // namespace

LibetpanImapSession::LibetpanImapSession(ImapConfig config, MailConnectionSettings settings)
    : m_config(std::move(config))
    , m_settings(std::move(settings))
{
    // Before any worker thread touches GMime.
    ensureGMimeInitialised();
}

LibetpanImapSession::~LibetpanImapSession() = default;

std::shared_ptr<ImapClient> LibetpanImapSession::client()
{
    if (!m_client) {
        m_client = std::make_shared<ImapClient>(m_config, m_settings);
    }
    return m_client;
}

QCoro::Task<ImapInboxStatus> LibetpanImapSession::selectInbox()
{
    return runOnWorker(m_settings.workers, [client = client()] { return client->select(kInbox); });
}

QCoro::Task<QList<quint32>> LibetpanImapSession::uidsInRange(quint32 first, quint32 next)
{
    if (first >= next) {
        co_return QList<quint32>{};
    }
    auto fetch = runOnWorker(m_settings.workers, [client = client(), first, next] { return client->fetchUids(first, next - 1); });
    auto uids = co_await std::move(fetch);
    // Servers may add unsolicited FETCH responses (flag changes made by
    // another client) to the answer; only UIDs of the range asked for count,
    // each once.
    std::erase_if(uids, [first, next](quint32 uid) { return uid < first || uid >= next; });
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    co_return QList<quint32>(uids.begin(), uids.end());
}

QCoro::Task<MailMessage> LibetpanImapSession::fetchMessage(quint32 uid)
{
    return runOnWorker(m_settings.workers, [client = client(), uid] {
        client->select(kInbox);
        const auto raw = fetchWithinBudget(*client, uid);
        if (!raw) {
            throw MailServerException(QStringLiteral("Message %1 is no longer in the INBOX.").arg(uid));
        }
        return decodeMimeMessage(*raw, QString::number(uid));
    });
}

QCoro::Task<QByteArray> LibetpanImapSession::downloadAttachment(quint32 uid, QString partId)
{
    return runOnWorker(m_settings.workers, [client = client(), uid, partId] {
        client->select(kInbox);
        const auto raw = fetchWithinBudget(*client, uid);
        auto content = raw ? mimePartContent(*raw, partId) : std::nullopt;
        if (!content) {
            throw MailServerException(QStringLiteral("Attachment part %1 was not found.").arg(partId));
        }
        return *content;
    });
}

QCoro::Task<void> LibetpanImapSession::setSeen(quint32 uid, bool seen)
{
    return runOnWorker(m_settings.workers, [client = client(), uid, seen] {
        client->select(kInbox);
        client->storeFlag(uid, ImapFlag::seen, seen);
    });
}

QCoro::Task<void> LibetpanImapSession::setFlagged(quint32 uid, bool flagged)
{
    return runOnWorker(m_settings.workers, [client = client(), uid, flagged] {
        client->select(kInbox);
        client->storeFlag(uid, ImapFlag::flagged, flagged);
    });
}

QCoro::Task<void> LibetpanImapSession::moveToTrash(quint32 uid)
{
    return runOnWorker(m_settings.workers, [client = client(), uid] {
        client->select(kInbox);
        moveToTrashOn(*client, uid);
    });
}

QCoro::Task<void> LibetpanImapSession::moveToArchive(quint32 uid)
{
    return runOnWorker(m_settings.workers, [client = client(), uid] {
        client->select(kInbox);
        moveToArchiveOn(*client, uid);
    });
}

QCoro::Task<void> LibetpanImapSession::moveToJunk(quint32 uid)
{
    return runOnWorker(m_settings.workers, [client = client(), uid] {
        client->select(kInbox);
        moveToJunkOn(*client, uid);
    });
}

QCoro::Task<void> LibetpanImapSession::restoreFromTrash(QString messageId)
{
    return runOnWorker(m_settings.workers, [client = client(), messageId] { restoreOn(*client, messageId, {"trash"}); });
}

QCoro::Task<void> LibetpanImapSession::restoreFromArchive(QString messageId)
{
    return runOnWorker(m_settings.workers,
                       [client = client(), messageId] { restoreOn(*client, messageId, {"archive", "trash"}); });
}

QCoro::Task<void> LibetpanImapSession::sendMessage(DraftMessage draft, QString fromAddress)
{
    const QString token = draft.messageIdToken.isEmpty() ? newMessageIdToken() : draft.messageIdToken;
    return runOnWorker(m_settings.workers, [sender = SmtpSender(m_config, m_settings), draft = std::move(draft),
                        fromAddress = std::move(fromAddress), date = QDateTime::currentDateTime(),
                        token] {
        sender.send(buildOutgoingMessage(draft, fromAddress, date, token));
    });
}

QCoro::Task<void> LibetpanImapSession::close()
{
    if (!m_client) {
        co_return;
    }
    auto logout = runOnWorker(m_settings.workers, [client = std::exchange(m_client, nullptr)] { client->logout(); });
    co_await std::move(logout);
}

} // namespace ostrel
