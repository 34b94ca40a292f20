#include "support/fake_mail_provider.h"

#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/unreadable_message.h"

#include "core/errors/ostrel_exception.h"

namespace ostrel::testing {
namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

MailMessage& FakeMailProvider::add(const QString& remoteId, const QString& fromAddress)
{
    auto& message = messages[remoteId];
    message.remoteId = remoteId;
    message.fromAddress = fromAddress;
    return message;
}

void FakeMailProvider::record(const QString& remoteId, const QString& call)
{
    calls.append(call);
    if (failingIds.contains(remoteId)) {
        throw OstrelException(QStringLiteral("server refused ") + call, RetryAdvice {.transient = failuresAreTransient});
    }
}

QCoro::Task<SyncResult> FakeMailProvider::synchronize(SyncCursorData cursor)
{
    cursorsSeen.append(cursor);
    // A copy: QCoro 0.8 moves from a named lvalue handed to co_return.
    co_return SyncResult(syncResult);
}

QCoro::Task<QHash<QString, QString>> FakeMailProvider::renamedIds(QStringList storedIds)
{
    renameRequests.append(storedIds);
    QHash<QString, QString> answer;
    for (const auto& id : storedIds) {
        if (newNames.contains(id)) {
            answer.insert(id, newNames.value(id));
        }
    }
    co_return answer;
}

QCoro::Task<MailMessage> FakeMailProvider::fetchMessage(QString remoteId)
{
    fetched.append(remoteId);
    record(remoteId, QStringLiteral("fetchMessage(%1)").arg(remoteId));
    if (goneIds.contains(remoteId)) {
        throw MessageNotFound(QStringLiteral("GmailApiException(404): Requested entity was not found."));
    }
    if (unreadableIds.contains(remoteId)) {
        throw UnreadableMessage(kUnreadableText);
    }
    const auto found = messages.constFind(remoteId);
    if (found == messages.constEnd()) {
        throw OstrelException(QStringLiteral("no message ") + remoteId);
    }
    co_return *found;
}

QCoro::Task<QByteArray> FakeMailProvider::downloadAttachment(QString messageRemoteId, QString attachmentId)
{
    record(messageRemoteId, QStringLiteral("downloadAttachment(%1, %2)").arg(messageRemoteId, attachmentId));
    co_return QByteArray();
}

QCoro::Task<void> FakeMailProvider::setStarred(QString remoteId, bool starred)
{
    record(remoteId, QStringLiteral("setStarred(%1, %2)").arg(remoteId, yesNo(starred)));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::markRead(QString remoteId, bool read)
{
    record(remoteId, QStringLiteral("markRead(%1, %2)").arg(remoteId, yesNo(read)));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::move(QString remoteId, QString folder)
{
    record(remoteId, QStringLiteral("move(%1, %2)").arg(remoteId, folder));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::deleteMessage(QString remoteId)
{
    record(remoteId, QStringLiteral("deleteMessage(%1)").arg(remoteId));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::markSpam(QString remoteId)
{
    record(remoteId, QStringLiteral("markSpam(%1)").arg(remoteId));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::restoreToInbox(QString remoteId, QString fromFolder,
                                                   std::optional<QString> rfcMessageId)
{
    record(remoteId, QStringLiteral("restoreToInbox(%1, %2, %3)")
                         .arg(remoteId, fromFolder, rfcMessageId.value_or(QStringLiteral("none"))));
    co_await waitIfHeld();
    co_return;
}

QCoro::Task<void> FakeMailProvider::send(DraftMessage draft)
{
    record(QString(), QStringLiteral("send(%1)").arg(draft.subject.value_or(QString())));
    co_return;
}

} // namespace ostrel::testing
