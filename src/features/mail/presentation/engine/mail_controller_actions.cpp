// MailController: actions on messages. Each changes the store and queues the
// matching server change in one transaction, shows the result, and replays the
// account's queue behind it, so no action waits for the network; a server
// that cannot be reached leaves the change queued, never undone.

#include "features/mail/presentation/engine/mail_controller.h"

#include "core/async/rethrow_if_disposed.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/engine/attachment_files.h"
#include "features/mail/presentation/engine/server_change_queue.h"
#include "features/screening/domain/screening_engine.h"

#include <QSet>

namespace ostrel {

namespace {

ServerChange serverChangeFor(const StoredMessage& message, OperationType type, QVariantMap extra = {})
{
    extra.insert(payload_keys::account, message.accountId);
    return ServerChange{.type = type, .payload = std::move(extra), .target = message.remoteId};
}

MessageChange flagsOf(const StoredMessage& message, MessageFlags flags)
{
    return MessageChange{.accountId = message.accountId, .remoteId = message.remoteId, .flags = std::move(flags)};
}

MessageChange folderOf(const StoredMessage& message, QString folder)
{
    return MessageChange{.accountId = message.accountId, .remoteId = message.remoteId, .folder = std::move(folder)};
}

} // namespace

QCoro::Task<void> MailController::change(QList<MessageChange> changes, QList<ServerChange> serverChanges)
{
    QSet<QString> accounts;
    for (const auto& change : changes) {
        accounts.insert(change.accountId);
    }
    co_await within(m_changes->record(std::move(changes), std::move(serverChanges)));
    auto store = co_await this->store();
    co_await reloadAll(store);
    for (const auto& account : accounts) {
        replayBehind(account);
    }
}

void MailController::replayBehind(const QString& accountId)
{
    m_scope.start(drain(accountId));
}

QCoro::Task<void> MailController::drain(QString accountId)
{
    try {
        auto provider = co_await providerFor(accountId);
        co_await within(m_changes->drain(accountId, std::move(provider)));
    } catch (...) {
        rethrowIfDisposed();
        // Unreachable server or no provider: the changes stay queued for the
        // next action on this account, the next sync or the next start.
    }
}

QCoro::Task<std::optional<StoredBody>> MailController::openMessage(StoredMessage message)
{
    QList<MessageChange> read{flagsOf(message, {.isRead = true})};
    QList<ServerChange> replay{serverChangeFor(message, OperationType::markRead)};
    co_await change(std::move(read), std::move(replay));

    auto store = co_await this->store();
    auto body = co_await within(store->bodyFor(message.accountId, message.remoteId));
    if (body) {
        co_return body;
    }
    try {
        auto provider = co_await providerFor(message.accountId);
        const auto full = co_await within(provider->fetchMessage(message.remoteId));
        co_await within(store->saveBody(message.accountId, message.remoteId, full.plainText, full.html));
        co_await within(store->saveAttachments(message.accountId, message.remoteId, full.attachments));
        co_return StoredBody{.plainText = full.plainText, .html = full.html};
    } catch (...) {
        rethrowIfDisposed();
    }
    // Shown from the preview; nothing stored, so the next opening tries again.
    co_return StoredBody{.plainText = message.preview, .html = std::nullopt};
}

QCoro::Task<void> MailController::setRead(StoredMessage message, bool read)
{
    QList<MessageChange> changes{flagsOf(message, {.isRead = read})};
    QList<ServerChange> replay{serverChangeFor(message, read ? OperationType::markRead : OperationType::markUnread)};
    co_await change(std::move(changes), std::move(replay));
}

QCoro::Task<void> MailController::markAllRead()
{
    // Every unread inbox message in the store, not only the loaded page.
    auto store = co_await this->store();
    QList<MessageChange> changes;
    QList<ServerChange> replay;
    const auto accounts = m_state.value().accounts;
    for (const auto& account : accounts) {
        const auto unread = co_await within(store->unreadInboxIds(account));
        for (const auto& remoteId : unread) {
            const StoredMessage message{.accountId = account, .remoteId = remoteId};
            changes.append(flagsOf(message, {.isRead = true}));
            replay.append(serverChangeFor(message, OperationType::markRead));
        }
    }
    co_await change(std::move(changes), std::move(replay));
}

QCoro::Task<void> MailController::toggleStar(StoredMessage message)
{
    const bool starred = !message.isStarred;
    QList<MessageChange> changes{flagsOf(message, {.isStarred = starred})};
    QList<ServerChange> replay{serverChangeFor(message, starred ? OperationType::star : OperationType::unstar)};
    co_await change(std::move(changes), std::move(replay));
}

QCoro::Task<void> MailController::archive(StoredMessage message)
{
    co_await file(std::move(message), folders::archive, OperationType::archive);
}

QCoro::Task<void> MailController::deleteMessage(StoredMessage message)
{
    co_await file(std::move(message), folders::trash, OperationType::deleteMessage);
}

QCoro::Task<void> MailController::reportSpam(StoredMessage message)
{
    co_await file(std::move(message), folders::trash, OperationType::markSpam);
}

QCoro::Task<void> MailController::file(StoredMessage message, QString folder, OperationType type)
{
    QList<MessageChange> changes{folderOf(message, std::move(folder))};
    QList<ServerChange> replay{serverChangeFor(message, type)};
    co_await change(std::move(changes), std::move(replay));
}

QCoro::Task<void> MailController::restore(StoredMessage message, QString fromFolder)
{
    QVariantMap extra;
    extra.insert(payload_keys::mailbox, folders::inbox);
    extra.insert(payload_keys::from, fromFolder);
    if (message.rfcMessageId) {
        extra.insert(payload_keys::rfcMessageId, *message.rfcMessageId);
    }
    QList<MessageChange> changes{folderOf(message, folders::inbox)};
    QList<ServerChange> replay{serverChangeFor(message, OperationType::move, std::move(extra))};
    co_await change(std::move(changes), std::move(replay));
}

void MailController::removeFromList(const StoredMessage& message)
{
    auto messages = m_state.value().messages;
    messages.removeIf([&](const StoredMessage& shown) {
        return shown.accountId == message.accountId && shown.remoteId == message.remoteId;
    });
    publish({.messages = messages});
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
