#include "features/mail/data/gmail/gmail_provider.h"

#include "core/errors/gmail_api_exception.h"
#include "core/errors/json_nesting_exception.h"
#include "core/json/json_fields.h"
#include "features/mail/data/gmail/gmail_codec.h"
#include "features/mail/data/gmail/gmail_history_changes.h"
#include "features/mail/data/gmail/gmail_history_expired.h"
#include "features/mail/data/gmail/gmail_payload_budget.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/unreadable_message.h"

#include <QSet>

namespace ostrel {
namespace {

const QString kHistoryId = QStringLiteral("historyId");
// History pages read in one pass; a longer history goes on in the next pass.
constexpr int kMaxHistoryPages = 100;
const QString kProfile = QStringLiteral("Gmail profile");
const QString kStarred = QStringLiteral("STARRED");
const QString kUnread = QStringLiteral("UNREAD");
const QString kSpam = QStringLiteral("SPAM");
// Label lists are built before the await: GCC 12 miscompiles initializer-list
// temporaries inside a co_await expression ("array used as initializer").
const QStringList kNoLabels;

SyncCursorData cursorAt(const QString& historyId)
{
    return SyncCursorData({{kHistoryId, historyId}});
}

SyncCursorData profileCursor(const QJsonObject& profile)
{
    return cursorAt(requiredText(profile, kHistoryId, kProfile));
}

} // namespace

GmailProvider::GmailProvider(std::unique_ptr<GmailApi> api)
    : m_api(std::move(api))
{
}

QCoro::Task<SyncResult> GmailProvider::synchronize(SyncCursorData cursor)
{
    const auto historyId = cursor.text(kHistoryId);
    if (!historyId) {
        co_return co_await initialSync();
    }
    try {
        co_return co_await historySync(*historyId);
    } catch (const GmailHistoryExpired&) {
        // Handled below: a coroutine cannot await inside a handler.
    }
    co_return co_await resetSync();
}

QCoro::Task<SyncResult> GmailProvider::initialSync()
{
    const auto profile = co_await m_api->getProfile();
    const auto cursor = profileCursor(profile);
    const auto listing = co_await m_api->listMessageIds();
    co_return SyncResult{.cursor = cursor, .newIds = listing.messages};
}

QCoro::Task<SyncResult> GmailProvider::historySync(QString historyId)
{
    GmailHistoryChanges changes;
    QSet<QString> tokensSeen;
    std::optional<QString> pageToken;
    for (int pages = 1;; ++pages) {
        const auto page = co_await m_api->listHistory(historyId, pageToken);
        changes.read(page.history);
        if (!page.nextPageToken) {
            co_return SyncResult{.cursor = cursorAt(page.historyId),
                                 .newIds = changes.newIds(),
                                 .deletedIds = changes.deletedIds()};
        }
        if (pages == kMaxHistoryPages && changes.lastRecordId()) {
            // The rest is read by the next pass, from the last record taken.
            co_return SyncResult{.cursor = cursorAt(*changes.lastRecordId()),
                                 .newIds = changes.newIds(),
                                 .deletedIds = changes.deletedIds()};
        }
        if (pages >= kMaxHistoryPages) {
            throw OstrelException(
                QStringLiteral("Gmail listed %1 history pages without any change; the sync was stopped.")
                    .arg(pages));
        }
        if (tokensSeen.contains(*page.nextPageToken)) {
            throw OstrelException(
                QStringLiteral("Gmail sent the same history page token twice; the sync was stopped."));
        }
        tokensSeen.insert(*page.nextPageToken);
        pageToken = page.nextPageToken;
    }
}

QCoro::Task<SyncResult> GmailProvider::resetSync()
{
    // The inbox is listed again as on a first sync. Gmail ids never change,
    // so the local copies keep their state.
    auto result = co_await initialSync();
    result.reset = true;
    result.idsStayValid = true;
    co_return result;
}

QCoro::Task<MailMessage> GmailProvider::fetchMessage(QString remoteId)
{
    QJsonObject message;
    try {
        message = co_await m_api->getMessageFull(remoteId);
    } catch (const GmailApiException& failure) {
        if (failure.status() == 404) {
            throw MessageNotFound(failure.text());
        }
        throw;
    } catch (const JsonNestingException&) {
        // Gmail nests the parts as the sender did, so a message can pass the
        // nesting this program reads; it is kept as not read.
        throw UnreadableMessage(QStringLiteral("This message was not read: its parts are nested too deeply."));
    }
    GmailPayloadBudget::check(message);
    const auto meta = GmailCodec::parseMetadata(message);
    const auto body = GmailCodec::parseBody(message);
    const auto threading = GmailCodec::parseThreading(message);
    co_return MailMessage{
        .remoteId = meta.id,
        .fromAddress = meta.fromAddress,
        .fromDisplay = meta.fromDisplay,
        .subject = meta.subject,
        .plainText = body.plainText,
        .html = body.html,
        .sentAt = meta.sentAt,
        .to = threading.to,
        .cc = threading.cc,
        .rfcMessageId = threading.messageId,
        .references = threading.references,
        .attachments = GmailCodec::parseAttachments(message),
    };
}

QCoro::Task<QByteArray> GmailProvider::downloadAttachment(QString messageRemoteId, QString attachmentId)
{
    const auto attachment = co_await m_api->getAttachment(messageRemoteId, attachmentId);
    co_return GmailCodec::decodeBase64Url(
        requiredText(attachment, QStringLiteral("data"), QStringLiteral("Gmail attachment")));
}

QCoro::Task<void> GmailProvider::setStarred(QString remoteId, bool starred)
{
    return setLabel(std::move(remoteId), kStarred, starred);
}

QCoro::Task<void> GmailProvider::markRead(QString remoteId, bool read)
{
    return setLabel(std::move(remoteId), kUnread, !read);
}

QCoro::Task<void> GmailProvider::move(QString remoteId, QString folder)
{
    if (folder == folders::trash) {
        co_await m_api->trash(remoteId);
    } else if (folder == folders::archive) {
        const QStringList remove{folders::inbox};
        co_await m_api->modifyLabels(remoteId, kNoLabels, remove);
    } else {
        const QStringList add{folder};
        const QStringList remove{folders::inbox};
        co_await m_api->modifyLabels(remoteId, add, remove);
    }
}

QCoro::Task<void> GmailProvider::deleteMessage(QString remoteId)
{
    co_await m_api->trash(remoteId);
}

QCoro::Task<void> GmailProvider::markSpam(QString remoteId)
{
    const QStringList add{kSpam};
    const QStringList remove{folders::inbox};
    co_await m_api->modifyLabels(remoteId, add, remove);
}

QCoro::Task<void> GmailProvider::restoreToInbox(QString remoteId, QString fromFolder,
                                                std::optional<QString> /*rfcMessageId*/)
{
    if (fromFolder == folders::trash) {
        co_await m_api->untrash(remoteId);
    }
    const QStringList add{folders::inbox};
    co_await m_api->modifyLabels(remoteId, add, kNoLabels);
}

QCoro::Task<void> GmailProvider::send(DraftMessage draft)
{
    // The sender is always the mailbox's own address, read anew each time.
    const auto profile = co_await m_api->getProfile();
    const auto fromAddress = requiredText(profile, QStringLiteral("emailAddress"), kProfile);
    const auto raw = GmailCodec::buildRawMessage(draft, fromAddress);
    co_await m_api->sendRaw(raw, draft.threadRemoteId);
}

QCoro::Task<void> GmailProvider::setLabel(QString remoteId, QString label, bool present)
{
    const QStringList labels{label};
    const QStringList& add = present ? labels : kNoLabels;
    const QStringList& remove = present ? kNoLabels : labels;
    co_await m_api->modifyLabels(remoteId, add, remove);
}

} // namespace ostrel
