#include "features/mail/domain/sync_service.h"

#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/screening_state.h"
#include "features/mail/domain/unreadable_message.h"

#include <QSet>

namespace ostrel {
namespace {

// Bodies and attachments are not kept here: they are fetched again when the
// message is first opened.
StoredMessage headerFor(const QString& accountId, const MailMessage& message, SenderDecision decision)
{
    return StoredMessage{.accountId = accountId,
                         .remoteId = message.remoteId,
                         .threadId = std::nullopt,
                         .fromAddress = ScreeningEngine::normalizeAddress(message.fromAddress),
                         .fromDisplay = message.fromDisplay,
                         .subject = message.subject,
                         .preview = message.plainText,
                         .sentAt = message.sentAt,
                         .isRead = false,
                         .isStarred = false,
                         .rfcMessageId = message.rfcMessageId,
                         .screeningState = screeningStateFor(decision)};
}

} // namespace

SyncService::SyncService(MessageStore& store, MailProvider& provider, const ScreeningEngine& engine)
    : m_store(store)
    , m_provider(provider)
    , m_engine(engine)
{
}

QCoro::Task<QHash<QString, QString>> SyncService::syncAccount(QString accountId)
{
    const auto stored = co_await m_store.cursorFor(accountId, folders::inbox);
    // Values are made before the co_await: g++ 12 mishandles temporaries inside its operand.
    const auto cursor = stored.value_or(SyncCursorData());
    const auto result = co_await m_provider.synchronize(cursor);
    QHash<QString, QString> renamed;
    if (result.storedIdsRenamed) {
        renamed = co_await renameStoredMessages(accountId);
    }
    if (result.reset && !result.idsStayValid) {
        co_await m_store.clearAccount(accountId);
    }

    // Read once per pass, before anything is fetched.
    const auto rules = co_await m_store.senderRules(accountId);
    const auto known = co_await m_store.knownCorrespondents(accountId);
    // Mail from any connected account's own address is the user's own (sent
    // from another device, a note to self): it is never screened.
    const auto accounts = co_await m_store.accountIds();
    QSet<QString> ownAddresses;
    for (const auto& account : accounts) {
        ownAddresses.insert(ScreeningEngine::normalizeAddress(account));
    }

    for (const auto& remoteId : result.newIds) {
        const auto message = co_await fetchListed(remoteId);
        if (!message) {
            // Gone from the server since it was listed: deleted, not failed.
            co_await m_store.removeMessage(accountId, remoteId);
            continue;
        }
        const auto decision = ownAddresses.contains(ScreeningEngine::normalizeAddress(message->fromAddress))
            ? SenderDecision::accept
            : m_engine.decide(message->fromAddress, known, rules);
        const auto header = headerFor(accountId, *message, decision);
        // Reported again (changed on the server, or by our own replayed
        // action): the content is refreshed, what the user did stays.
        const bool known = co_await m_store.refreshMessage(header);
        if (!known) {
            co_await m_store.upsertMessage(header);
        }
    }
    for (const auto& remoteId : result.deletedIds) {
        co_await m_store.removeMessage(accountId, remoteId);
    }
    if (!result.leftInboxIds.isEmpty()) {
        const auto inboxHeaders = co_await m_store.messagesIn(accountId, folders::inbox);
        QSet<QString> inInbox;
        for (const auto& header : inboxHeaders) {
            inInbox.insert(header.remoteId);
        }
        for (const auto& remoteId : result.leftInboxIds) {
            if (inInbox.contains(remoteId)) {
                co_await m_store.removeMessage(accountId, remoteId);
            }
        }
    }
    co_await m_store.saveCursor(accountId, folders::inbox, result.cursor);
    co_return renamed;
}

QCoro::Task<QHash<QString, QString>> SyncService::renameStoredMessages(QString accountId)
{
    const auto stored = co_await m_store.syncedRemoteIds(accountId);
    if (stored.isEmpty()) {
        co_return QHash<QString, QString>();
    }
    const auto newIds = co_await m_provider.renamedIds(stored);
    co_await m_store.renameMessages(accountId, newIds);
    co_return newIds;
}

QCoro::Task<std::optional<MailMessage>> SyncService::fetchListed(QString remoteId)
{
    std::optional<QString> unreadable;
    try {
        co_return co_await m_provider.fetchMessage(remoteId);
    } catch (const MessageNotFound&) {
        // Reported below: a coroutine cannot return from inside a handler.
    } catch (const UnreadableMessage& failure) {
        unreadable = failure.text();
    }
    if (unreadable) {
        // Kept with why it was not read, so that one message never stops the
        // account's sync; nothing else of it is known.
        co_return MailMessage{.remoteId = remoteId, .plainText = unreadable};
    }
    co_return std::nullopt;
}

} // namespace ostrel
