#include "features/mail/data/imap/imap_smtp_provider.h"

#include "core/async/finish_then_close.h"
#include "core/errors/mail_server_exception.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <algorithm>

namespace ostrel {

namespace {

const QString kUidValidity = QStringLiteral("uidValidity");
const QString kHighestUid = QStringLiteral("highestUid");

// Remote ids are INBOX UIDs in decimal: 1 to 4294967295 (RFC 3501 section 2.3.1.1).
quint32 parseUid(const QString& remoteId)
{
    bool ok = !remoteId.isEmpty()
        && std::all_of(remoteId.begin(), remoteId.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    const auto uid = ok ? remoteId.toULongLong(&ok) : 0;
    if (!ok || uid == 0 || uid > 0xffffffffULL) {
        throw MailServerException(QStringLiteral("\"%1\" is not an IMAP message UID.").arg(remoteId));
    }
    return quint32(uid);
}

SyncCursorData cursorOf(quint32 uidValidity, qint64 highestUid)
{
    return SyncCursorData({{kUidValidity, qint64(uidValidity)}, {kHighestUid, highestUid}});
}

QCoro::Task<SyncResult> synchronizeOn(ImapSession* session, SyncCursorData cursor)
{
    const auto status = co_await session->selectInbox();
    const auto knownValidity = cursor.integer(kUidValidity);
    if (knownValidity && *knownValidity != qint64(status.uidValidity)) {
        co_return SyncResult{.cursor = cursorOf(status.uidValidity, 0), .reset = true};
    }
    const qint64 highestUid = cursor.integer(kHighestUid).value_or(0);
    quint32 first = 1;
    if (!knownValidity) {
        first = status.uidNext > ImapSmtpProvider::kFirstSyncWindow
            ? status.uidNext - ImapSmtpProvider::kFirstSyncWindow
            : 1;
    } else {
        first = quint32(std::clamp<qint64>(highestUid + 1, 1, 0xffffffffLL));
    }
    const auto uids = co_await session->uidsInRange(first, status.uidNext);
    SyncResult result{.cursor = cursorOf(status.uidValidity, uids.isEmpty() ? highestUid : qint64(uids.last()))};
    for (const auto uid : uids) {
        result.newIds.append(QString::number(uid));
    }
    co_return result;
}

QCoro::Task<MailMessage> withRemoteId(QCoro::Task<MailMessage> fetch, QString remoteId)
{
    auto message = co_await std::move(fetch);
    message.remoteId = remoteId;
    co_return message;
}

} // namespace

ImapSmtpProvider::ImapSmtpProvider(QString accountId, std::shared_ptr<ImapSessionFactory> sessions)
    : m_accountId(std::move(accountId))
    , m_sessions(std::move(sessions))
{
}

QCoro::Task<std::unique_ptr<ImapSession>> ImapSmtpProvider::openSession()
{
    return m_sessions->createSession(m_accountId);
}

QCoro::Task<SyncResult> ImapSmtpProvider::synchronize(SyncCursorData cursor)
{
    auto session = co_await openSession();
    auto work = synchronizeOn(session.get(), std::move(cursor));
    co_return co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<MailMessage> ImapSmtpProvider::fetchMessage(QString remoteId)
{
    const auto uid = parseUid(remoteId);
    auto session = co_await openSession();
    auto work = withRemoteId(session->fetchMessage(uid), remoteId);
    co_return co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<QByteArray> ImapSmtpProvider::downloadAttachment(QString messageRemoteId, QString attachmentId)
{
    const auto uid = parseUid(messageRemoteId);
    auto session = co_await openSession();
    auto work = session->downloadAttachment(uid, attachmentId);
    co_return co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::setStarred(QString remoteId, bool starred)
{
    const auto uid = parseUid(remoteId);
    auto session = co_await openSession();
    auto work = session->setFlagged(uid, starred);
    co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::markRead(QString remoteId, bool read)
{
    const auto uid = parseUid(remoteId);
    auto session = co_await openSession();
    auto work = session->setSeen(uid, read);
    co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::move(QString remoteId, QString folder)
{
    if (folder == folders::trash) {
        co_await deleteMessage(std::move(remoteId));
    } else if (folder == folders::archive) {
        const auto uid = parseUid(remoteId);
        auto session = co_await openSession();
        auto work = session->moveToArchive(uid);
        co_await finishThenClose(std::move(session), std::move(work));
    }
}

QCoro::Task<void> ImapSmtpProvider::deleteMessage(QString remoteId)
{
    const auto uid = parseUid(remoteId);
    auto session = co_await openSession();
    auto work = session->moveToTrash(uid);
    co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::markSpam(QString remoteId)
{
    const auto uid = parseUid(remoteId);
    auto session = co_await openSession();
    auto work = session->moveToJunk(uid);
    co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::restoreToInbox(QString /*remoteId*/, QString fromFolder,
                                                   std::optional<QString> rfcMessageId)
{
    if (!rfcMessageId || rfcMessageId->isEmpty()) {
        co_return;
    }
    auto session = co_await openSession();
    auto work = fromFolder == folders::archive ? session->restoreFromArchive(*rfcMessageId)
                                               : session->restoreFromTrash(*rfcMessageId);
    co_await finishThenClose(std::move(session), std::move(work));
}

QCoro::Task<void> ImapSmtpProvider::send(DraftMessage draft)
{
    auto session = co_await openSession();
    auto work = session->sendMessage(std::move(draft), m_accountId);
    co_await finishThenClose(std::move(session), std::move(work));
}

} // namespace ostrel
