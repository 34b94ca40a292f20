#include "support/fake_mail_provider.h"

#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/unreadable_message.h"

#include "core/errors/network_exception.h"
#include "core/errors/ostrel_exception.h"

namespace ostrel::testing {
namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

MailMessage& FakeMailbox::add(const QString& remoteId, const QString& fromAddress)
{
    auto& message = messages[remoteId];
    message.remoteId = remoteId;
    message.fromAddress = fromAddress;
    return message;
}

FakeMailbox& FakeMailServer::mailbox(const QString& accountId)
{
    auto& mailbox = mailboxes[accountId];
    if (!mailbox) {
        mailbox = std::make_shared<FakeMailbox>();
    }
    return *mailbox;
}

FakeMailProvider::FakeMailProvider()
    : FakeMailProvider(std::make_shared<FakeMailServer>(), QString())
{
}

FakeMailProvider::FakeMailProvider(std::shared_ptr<FakeMailServer> server, const QString& accountId)
    : m_server(std::move(server))
{
    m_open.open();
    m_server->mailbox(accountId);
    m_mailbox = m_server->mailboxes.value(accountId);
}

void FakeMailProvider::reach() const
{
    if (m_server->offline) {
        throw NetworkException(QStringLiteral("Host unreachable"));
    }
}

void FakeMailProvider::record(const QString& remoteId, const QString& call)
{
    reach();
    m_mailbox->calls.append(call);
    if (m_mailbox->failingIds.contains(remoteId)) {
        throw OstrelException(QStringLiteral("server refused ") + call,
                              RetryAdvice {.transient = m_mailbox->failuresAreTransient});
    }
}

QCoro::Task<SyncResult> FakeMailProvider::synchronize(SyncCursorData cursor)
{
    reach();
    if (m_server->holdSync != nullptr) {
        co_await m_server->holdSync->wait();
    }
    m_mailbox->cursorsSeen.append(cursor);
    // A copy: QCoro 0.8 moves from a named lvalue handed to co_return.
    co_return SyncResult(m_mailbox->syncResult);
}

QCoro::Task<QHash<QString, QString>> FakeMailProvider::renamedIds(QStringList storedIds)
{
    reach();
    m_mailbox->renameRequests.append(storedIds);
    QHash<QString, QString> answer;
    for (const auto& id : storedIds) {
        if (m_mailbox->newNames.contains(id)) {
            answer.insert(id, m_mailbox->newNames.value(id));
        }
    }
    co_return answer;
}

QCoro::Task<MailMessage> FakeMailProvider::fetchMessage(QString remoteId)
{
    reach();
    m_mailbox->fetched.append(remoteId);
    record(remoteId, QStringLiteral("fetchMessage(%1)").arg(remoteId));
    if (m_mailbox->goneIds.contains(remoteId)) {
        throw MessageNotFound(QStringLiteral("GmailApiException(404): Requested entity was not found."));
    }
    if (m_mailbox->unreadableIds.contains(remoteId)) {
        throw UnreadableMessage(FakeMailbox::kUnreadableText);
    }
    const auto found = m_mailbox->messages.constFind(remoteId);
    if (found == m_mailbox->messages.constEnd()) {
        throw OstrelException(QStringLiteral("no message ") + remoteId);
    }
    co_return *found;
}

QCoro::Task<QByteArray> FakeMailProvider::downloadAttachment(QString messageRemoteId, QString attachmentId)
{
    record(messageRemoteId, QStringLiteral("downloadAttachment(%1, %2)").arg(messageRemoteId, attachmentId));
    co_return m_server->attachmentBytes.value(messageRemoteId + QLatin1Char('/') + attachmentId);
}

QCoro::Task<void> FakeMailProvider::setStarred(QString remoteId, bool starred)
{
    record(remoteId, QStringLiteral("setStarred(%1, %2)").arg(remoteId, yesNo(starred)));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::markRead(QString remoteId, bool read)
{
    record(remoteId, QStringLiteral("markRead(%1, %2)").arg(remoteId, yesNo(read)));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::move(QString remoteId, QString folder)
{
    record(remoteId, QStringLiteral("move(%1, %2)").arg(remoteId, folder));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::deleteMessage(QString remoteId)
{
    record(remoteId, QStringLiteral("deleteMessage(%1)").arg(remoteId));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::markSpam(QString remoteId)
{
    record(remoteId, QStringLiteral("markSpam(%1)").arg(remoteId));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::restoreToInbox(QString remoteId, QString fromFolder,
                                                   std::optional<QString> rfcMessageId)
{
    record(remoteId, QStringLiteral("restoreToInbox(%1, %2, %3)")
                         .arg(remoteId, fromFolder, rfcMessageId.value_or(QStringLiteral("none"))));
    co_await waitIfHeld();
}

QCoro::Task<void> FakeMailProvider::send(DraftMessage draft)
{
    reach();
    if (m_server->holdSends != nullptr) {
        co_await m_server->holdSends->wait();
    }
    if (m_server->sendFailure) {
        std::rethrow_exception(m_server->sendFailure);
    }
    m_server->sent.append(std::move(draft));
}

} // namespace ostrel::testing
