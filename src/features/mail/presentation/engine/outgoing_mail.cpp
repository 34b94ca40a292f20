#include "features/mail/presentation/engine/outgoing_mail.h"

#include "core/errors/ostrel_exception.h"
#include "features/mail/domain/draft_composer.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace ostrel {
namespace {

constexpr int kPreviewLength = 140;

// A file moved or deleted since it was attached refuses the send for good
// (until the user changes the message): it never goes out without it.
DraftAttachmentData readAttachment(const QString& path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        throw OstrelException(QStringLiteral("%1 can no longer be read").arg(name));
    }
    return DraftAttachmentData{.name = name, .bytes = file.readAll()};
}

} // namespace

QString messageIdTokenFor(const LocalDraft& draft)
{
    const auto identity = (draft.accountId + QLatin1Char('\n') + draft.id).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32));
}

QCoro::Task<DraftMessage> composeLocal(std::shared_ptr<MessageStore> store, LocalDraft draft,
                                       std::shared_ptr<MailProvider> provider)
{
    QList<DraftAttachmentData> attachments;
    for (const auto& path : draft.attachmentPaths) {
        attachments.append(readAttachment(path));
    }
    if (draft.forwardOf) {
        const auto forwarded = co_await store->attachmentsFor(draft.accountId, *draft.forwardOf);
        for (const auto& attachment : forwarded) {
            auto bytes = co_await provider->downloadAttachment(*draft.forwardOf, attachment.id);
            attachments.append(DraftAttachmentData{.name = attachment.filename, .bytes = std::move(bytes)});
        }
    }
    std::optional<QString> signature;
    if (draft.includeSignature) {
        signature = co_await store->signatureOf(draft.accountId);
    }
    DraftInput input{.to = draft.to,
                     .cc = draft.cc,
                     .bcc = draft.bcc,
                     .subject = draft.subject,
                     .body = draft.body,
                     .signature = signature,
                     .kind = draft.kind,
                     .inReplyTo = draft.inReplyTo,
                     .threadRemoteId = draft.threadRemoteId,
                     .rfcInReplyTo = draft.rfcInReplyTo,
                     .rfcReferences = draft.rfcReferences,
                     .attachments = attachments};
    auto message = composeDraft(std::move(input));
    message.messageIdToken = messageIdTokenFor(draft);
    co_return message;
}

StoredMessage sentHeaderFor(const LocalDraft& draft, const QDateTime& now)
{
    auto preview = QString(draft.body).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    if (preview.size() > kPreviewLength) {
        preview.truncate(kPreviewLength);
    }
    return StoredMessage{.accountId = draft.accountId,
                         .remoteId = sentCopyRemoteId(draft.id),
                         .threadId = draft.threadRemoteId,
                         .fromAddress = draft.accountId,
                         .fromDisplay = QStringLiteral("To: ") + draft.to.join(QStringLiteral(", ")),
                         .subject = draft.subject,
                         .preview = preview,
                         .sentAt = now,
                         .isRead = true,
                         .isStarred = false,
                         .rfcMessageId = std::nullopt,
                         .screeningState = screening_states::accepted};
}

QCoro::Task<void> recordSent(std::shared_ptr<MessageStore> store, LocalDraft draft, QDateTime now)
{
    const auto header = sentHeaderFor(draft, now);
    co_await store->upsertMessage(header);
    co_await store->setFolder(draft.accountId, header.remoteId, folders::sent);
    co_await store->saveBody(draft.accountId, header.remoteId, draft.body);
}

} // namespace ostrel
