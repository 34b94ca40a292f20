#include "features/mail/data/graph/graph_provider.h"

#include "core/errors/graph_api_exception.h"
#include "core/json/json_fields.h"
#include "features/mail/data/graph/graph_codec.h"
#include "features/mail/data/graph/graph_delta_expired.h"
#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/send_failure.h"

namespace ostrel {
namespace {

const QString kDeltaLink = QStringLiteral("deltaLink");
// Which ids the delta reports; a cursor without it is from before immutable
// ids were asked for.
const QString kIdKind = QStringLiteral("ids");
const QString kImmutableIds = QStringLiteral("immutable");
// Graph's well-known folder names.
const QString kInboxFolder = QStringLiteral("inbox");
const QString kJunkFolder = QStringLiteral("junkemail");

QString answerAction(DraftKind kind)
{
    switch (kind) {
    case DraftKind::replyAll:
        return QStringLiteral("createReplyAll");
    case DraftKind::forward:
        return QStringLiteral("createForward");
    case DraftKind::fresh:
    case DraftKind::reply:
        break;
    }
    return QStringLiteral("createReply");
}

} // namespace

GraphProvider::GraphProvider(std::unique_ptr<GraphApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<SyncResult> GraphProvider::synchronize(SyncCursorData cursor)
{
    const auto link = cursor.text(kDeltaLink);
    if (link && cursor.text(kIdKind) != kImmutableIds) {
        // Its messages are stored under ids that change when a message
        // moves. A new delta lists the inbox again under immutable ids, and
        // the stored messages are renamed to them first, so they keep what
        // the user did with them.
        auto result = co_await deltaSync(std::nullopt);
        result.storedIdsRenamed = true;
        co_return result;
    }
    if (link && !m_api->isOwnLink(*link)) {
        // A stored link that is not absolute on Graph's own address (damaged,
        // or from an older version) starts a new delta instead.
        co_return SyncResult{.reset = true, .idsStayValid = true};
    }
    try {
        co_return co_await deltaSync(link);
    } catch (const GraphDeltaExpired&) {
        // The next pass starts a new delta, which reports the whole inbox.
        // Immutable ids stay valid, so the local copies keep their state.
    }
    co_return SyncResult{.reset = true, .idsStayValid = true};
}

QCoro::Task<SyncResult> GraphProvider::deltaSync(std::optional<QString> deltaLink)
{
    const auto page = co_await m_api->delta(std::move(deltaLink));
    co_return SyncResult{.cursor = SyncCursorData({{kDeltaLink, page.deltaLink}, {kIdKind, kImmutableIds}}),
                         .newIds = page.changedIds,
                         .leftInboxIds = page.removed};
}

QCoro::Task<QHash<QString, QString>> GraphProvider::renamedIds(QStringList storedIds)
{
    co_return co_await m_api->immutableIdsOf(std::move(storedIds));
}

QCoro::Task<MailMessage> GraphProvider::fetchMessage(QString remoteId)
{
    QJsonObject resource;
    try {
        resource = co_await m_api->getMessage(remoteId);
    } catch (const GraphApiException& failure) {
        if (failure.status() == 404) {
            throw MessageNotFound(failure.text());
        }
        throw;
    }
    const auto data = GraphCodec::parseMessage(resource);
    QList<MailAttachment> attachments;
    if (data.hasAttachments) {
        const auto listing = co_await m_api->listAttachments(remoteId);
        attachments = GraphCodec::mapAttachments(listing);
    }
    co_return MailMessage{
        .remoteId = data.id,
        .fromAddress = data.fromAddress,
        .fromDisplay = data.fromDisplay,
        .subject = data.subject,
        // An HTML message still gets a plain form: Graph's preview text.
        .plainText = data.textContent ? data.textContent : data.bodyPreview,
        .html = data.htmlContent,
        .sentAt = data.receivedDateTime,
        .to = data.to,
        .cc = data.cc,
        .rfcMessageId = data.internetMessageId,
        .attachments = attachments,
    };
}

QCoro::Task<QByteArray> GraphProvider::downloadAttachment(QString messageRemoteId, QString attachmentId)
{
    const auto attachment = co_await m_api->getAttachment(messageRemoteId, attachmentId);
    co_return QByteArray::fromBase64(
        requiredText(attachment, QStringLiteral("contentBytes"), QStringLiteral("Graph attachment")).toLatin1());
}

QCoro::Task<void> GraphProvider::setStarred(QString remoteId, bool starred)
{
    co_await m_api->updateFlag(remoteId, starred);
}

QCoro::Task<void> GraphProvider::markRead(QString remoteId, bool read)
{
    co_await m_api->updateIsRead(remoteId, read);
}

QCoro::Task<void> GraphProvider::move(QString remoteId, QString folder)
{
    co_await m_api->move(remoteId, folder);
}

QCoro::Task<void> GraphProvider::deleteMessage(QString remoteId)
{
    const auto folder = co_await deletedItemsFolder();
    co_await m_api->move(remoteId, folder);
}

QCoro::Task<void> GraphProvider::markSpam(QString remoteId)
{
    co_await m_api->move(remoteId, kJunkFolder);
}

QCoro::Task<void> GraphProvider::restoreToInbox(QString remoteId, QString /*fromFolder*/,
                                                std::optional<QString> /*rfcMessageId*/)
{
    co_await m_api->move(remoteId, kInboxFolder);
}

QCoro::Task<void> GraphProvider::send(DraftMessage draft)
{
    if (draft.kind != DraftKind::fresh && draft.inReplyTo) {
        const auto answeredId = *draft.inReplyTo;
        co_await sendAnswer(answeredId, std::move(draft));
    } else {
        const auto payload = GraphCodec::buildSendPayload(draft);
        co_await m_api->sendMail(payload);
    }
}

QCoro::Task<void> GraphProvider::sendAnswer(QString answeredId, DraftMessage draft)
{
    // Graph files the answer in the answered message's conversation and sets
    // its threading headers itself. The draft lives in the account's Drafts
    // folder until it is sent; when an attempt fails short of a send that may
    // have gone out, the draft is removed, so that retries leave none behind.
    const auto action = answerAction(draft.kind);
    const auto draftId = co_await m_api->createAnswerDraft(answeredId, action);
    std::exception_ptr failure;
    try {
        co_await fillAnswerDraft(draftId, std::move(draft));
        co_await m_api->sendDraft(draftId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (!sendMayHaveBeenDelivered(failure)) {
        try {
            co_await m_api->deleteDraft(draftId);
        } catch (...) {
            // The attempt's own failure is what the caller needs; a draft
            // that could not be removed stays in Drafts, as it would anyway.
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> GraphProvider::fillAnswerDraft(QString draftId, DraftMessage draft)
{
    const auto update = GraphCodec::buildDraftUpdate(draft);
    co_await m_api->updateDraft(draftId, update);
    for (const auto& attachment : std::as_const(draft.attachments)) {
        const auto file = GraphCodec::buildFileAttachment(attachment);
        co_await m_api->addDraftAttachment(draftId, file);
    }
}

QCoro::Task<QString> GraphProvider::deletedItemsFolder()
{
    if (!m_deletedItemsFolder) {
        // Looked up by display name among the top-level folders; the
        // well-known name is the fallback.
        QString folderId = QStringLiteral("deleteditems");
        const auto folders = co_await m_api->listMailFolders();
        for (const auto& folder : folders) {
            if (optionalText(folder, QStringLiteral("displayName")).value_or(QString()).toLower()
                == QStringLiteral("deleted items")) {
                folderId = requiredText(folder, QStringLiteral("id"), QStringLiteral("Graph mail folder"));
                break;
            }
        }
        m_deletedItemsFolder = folderId;
    }
    // Returned as a copy: QCoro 0.8 moves from a non-const lvalue given to
    // co_return, which would empty the cache.
    const QString folder = *m_deletedItemsFolder;
    co_return folder;
}

} // namespace ostrel
