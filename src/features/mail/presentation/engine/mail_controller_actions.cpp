// MailController: actions on messages. Each changes the store at once, queues
// the matching server change, replays the account's queue and reloads; a
// server that cannot be reached leaves the change queued, never undone.

#include "features/mail/presentation/engine/mail_controller.h"

#include "core/async/rethrow_if_disposed.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/engine/attachment_files.h"
#include "features/mail/presentation/engine/server_change_queue.h"
#include "features/screening/domain/screening_engine.h"

namespace ostrel {

QCoro::Task<void> MailController::enqueue(const StoredMessage& message, OperationType type, QVariantMap extra)
{
    QVariantMap payload = std::move(extra);
    payload.insert(payload_keys::account, message.accountId);
    auto queued = m_changes->enqueue(type, std::move(payload), message.remoteId);
    co_await within(std::move(queued));
}

QCoro::Task<void> MailController::drain(QString accountId)
{
    try {
        auto provider = co_await providerFor(accountId);
        co_await within(m_changes->drain(accountId, std::move(provider)));
    } catch (...) {
        rethrowIfDisposed();
        // Unreachable server or no provider: the changes stay queued for the
        // next action on this account.
    }
}

QCoro::Task<void> MailController::changeAndReplay(StoredMessage message, OperationType type)
{
    co_await enqueue(message, type);
    co_await drain(message.accountId);
    auto store = co_await this->store();
    co_await reloadAll(store);
}

QCoro::Task<void> MailController::fileAndReplay(StoredMessage message, QString folder, OperationType type)
{
    auto store = co_await this->store();
    co_await within(store->setFolder(message.accountId, message.remoteId, folder));
    co_await changeAndReplay(message, type);
}

void MailController::removeFromList(const StoredMessage& message)
{
    auto messages = m_state.value().messages;
    messages.removeIf([&](const StoredMessage& shown) {
        return shown.accountId == message.accountId && shown.remoteId == message.remoteId;
    });
    publish({.messages = messages});
}

QCoro::Task<std::optional<StoredBody>> MailController::openMessage(StoredMessage message)
{
    auto store = co_await this->store();
    const MessageFlags flags{.isRead = true};
    co_await within(store->setMessageFlags(message.accountId, message.remoteId, flags));
    co_await enqueue(message, OperationType::markRead);
    co_await drain(message.accountId);

    auto body = co_await within(store->bodyFor(message.accountId, message.remoteId));
    if (!body) {
        try {
            auto provider = co_await providerFor(message.accountId);
            const auto full = co_await within(provider->fetchMessage(message.remoteId));
            co_await within(store->saveBody(message.accountId, message.remoteId, full.plainText, full.html));
            co_await within(store->saveAttachments(message.accountId, message.remoteId, full.attachments));
            body = StoredBody{.plainText = full.plainText, .html = full.html};
        } catch (...) {
            rethrowIfDisposed();
            // Shown from the preview; nothing stored, so the next opening tries again.
            body = StoredBody{.plainText = message.preview, .html = std::nullopt};
        }
    }
    co_await reloadAll(store);
    co_return body;
}

QCoro::Task<void> MailController::setRead(StoredMessage message, bool read)
{
    auto store = co_await this->store();
    const MessageFlags flags{.isRead = read};
    co_await within(store->setMessageFlags(message.accountId, message.remoteId, flags));
    co_await changeAndReplay(message, read ? OperationType::markRead : OperationType::markUnread);
}

QCoro::Task<void> MailController::markAllRead()
{
    // Every unread inbox message in the store, not only the loaded page.
    auto store = co_await this->store();
    const auto accounts = m_state.value().accounts;
    for (const auto& account : accounts) {
        const auto unread = co_await within(store->unreadInboxIds(account));
        for (const auto& remoteId : unread) {
            const MessageFlags flags{.isRead = true};
            co_await within(store->setMessageFlags(account, remoteId, flags));
            const StoredMessage message{.accountId = account, .remoteId = remoteId};
            co_await enqueue(message, OperationType::markRead);
        }
    }
    for (const auto& account : accounts) {
        co_await drain(account);
    }
    co_await reloadAll(store);
}

QCoro::Task<void> MailController::toggleStar(StoredMessage message)
{
    const bool starred = !message.isStarred;
    auto store = co_await this->store();
    const MessageFlags flags{.isStarred = starred};
    co_await within(store->setMessageFlags(message.accountId, message.remoteId, flags));
    co_await changeAndReplay(message, starred ? OperationType::star : OperationType::unstar);
}

QCoro::Task<void> MailController::archive(StoredMessage message)
{
    co_await fileAndReplay(std::move(message), folders::archive, OperationType::archive);
}

QCoro::Task<void> MailController::deleteMessage(StoredMessage message)
{
    co_await fileAndReplay(std::move(message), folders::trash, OperationType::deleteMessage);
}

QCoro::Task<void> MailController::reportSpam(StoredMessage message)
{
    auto store = co_await this->store();
    co_await within(store->setFolder(message.accountId, message.remoteId, folders::trash));
    removeFromList(message);
    co_await enqueue(message, OperationType::markSpam);
    co_await drain(message.accountId);
}

QCoro::Task<void> MailController::restore(StoredMessage message, QString fromFolder)
{
    auto store = co_await this->store();
    co_await within(store->setFolder(message.accountId, message.remoteId, folders::inbox));
    QVariantMap extra;
    extra.insert(payload_keys::mailbox, folders::inbox);
    extra.insert(payload_keys::from, fromFolder);
    if (message.rfcMessageId) {
        extra.insert(payload_keys::rfcMessageId, *message.rfcMessageId);
    }
    co_await enqueue(message, OperationType::move, std::move(extra));
    co_await drain(message.accountId);
    co_await reloadAll(store);
}

QCoro::Task<void> MailController::snooze(StoredMessage message, QDateTime until)
{
    // Local only: the server's copy stays in its inbox.
    auto store = co_await this->store();
    co_await within(store->setFolder(message.accountId, message.remoteId, folders::snoozed));
    co_await within(store->setSnooze(message.accountId, message.remoteId, until));
    removeFromList(message);
}

QCoro::Task<void> MailController::unsnooze(StoredMessage message)
{
    auto store = co_await this->store();
    co_await within(store->setFolder(message.accountId, message.remoteId, folders::inbox));
    co_await within(store->clearSnooze(message.accountId, message.remoteId));
    co_await reloadAll(store);
}

QCoro::Task<void> MailController::wakeDueSnoozes()
{
    auto store = co_await this->store();
    int woken = 0;
    const auto accounts = m_state.value().accounts;
    for (const auto& account : accounts) {
        const auto due = co_await within(store->dueSnoozes(account, m_deps.clock->now()));
        for (const auto& remoteId : due) {
            co_await within(store->setFolder(account, remoteId, folders::inbox));
            co_await within(store->clearSnooze(account, remoteId));
            ++woken;
        }
    }
    if (woken > 0) {
        co_await reloadAll(store);
    }
}

QCoro::Task<SenderRule> MailController::decide(StoredMessage message, bool accept, bool wholeDomain)
{
    const SenderRule rule{.ruleType = wholeDomain ? RuleType::domain : RuleType::address,
                          .normalizedValue = wholeDomain ? ScreeningEngine::domainOf(message.fromAddress)
                                                         : ScreeningEngine::normalizeAddress(message.fromAddress),
                          .action = accept ? SenderAction::accept : SenderAction::block,
                          .priority = 0};
    auto store = co_await this->store();
    co_await within(store->saveSenderRule(message.accountId, rule));
    // Only this message changes now; the rule takes the sender's later mail.
    const MessageFlags flags{.screeningState = accept ? screening_states::accepted : screening_states::blocked};
    co_await within(store->setMessageFlags(message.accountId, message.remoteId, flags));
    co_await reloadAll(store);
    pushRule(message.accountId, rule);
    co_return rule;
}

void MailController::pushRule(const QString& accountId, const SenderRule& rule)
{
    if (!m_deps.rulePublisher || !m_deps.rulePublisher->isSignedIn()) {
        return;
    }
    QList<SenderRuleUpload> rules{SenderRuleUpload{
        .accountRef = accountId,
        .ruleType = ruleTypeName(rule.ruleType),
        .normalizedValue = rule.normalizedValue,
        .action = rule.action == SenderAction::accept ? QStringLiteral("accept") : QStringLiteral("block")}};
    // Not awaited; a failed push changes nothing here.
    m_scope.start(m_deps.rulePublisher->pushSenderRules(std::move(rules)));
}

QCoro::Task<void> MailController::undoDecision(StoredMessage message, SenderRule rule)
{
    auto store = co_await this->store();
    co_await within(store->deleteSenderRule(message.accountId, rule));
    const MessageFlags flags{.screeningState = screening_states::pending};
    co_await within(store->setMessageFlags(message.accountId, message.remoteId, flags));
    co_await reloadAll(store);
}

QCoro::Task<FetchedAttachment> MailController::fetchAttachment(StoredMessage message, MailAttachment attachment)
{
    auto provider = co_await providerFor(message.accountId);
    auto bytes = co_await within(provider->downloadAttachment(message.remoteId, attachment.id));
    co_return fetchedAttachment(attachment.filename, std::move(bytes), message.accountId, message.fromAddress);
}

QCoro::Task<QString> MailController::saveAttachmentToOpen(FetchedAttachment attachment)
{
    auto saving = ostrel::saveAttachmentToOpen(m_deps.attachmentsBase, std::move(attachment));
    co_return co_await within(std::move(saving));
}

} // namespace ostrel
