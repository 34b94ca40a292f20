#include "features/mail/domain/in_memory_message_store.h"

#include "core/text/case_folding.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/domain/message_order.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int kSearchLimit = 50;

template <typename Entries>
auto findEntry(Entries& entries, const QString& key)
{
    return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
}

// What was kept under `from` is kept under `to` instead.
template <typename Hash>
void moveEntry(Hash& hash, const QString& from, const QString& to)
{
    if (hash.contains(from)) {
        hash.insert(to, hash.take(from));
    } else {
        hash.remove(to);
    }
}

} // namespace

QCoro::Task<QStringList> InMemoryMessageStore::accountIds()
{
    QStringList ids;
    for (const auto& [id, type] : m_accounts) {
        ids.append(id);
    }
    co_return ids;
}

QCoro::Task<void> InMemoryMessageStore::registerAccount(QString accountId, QString providerType)
{
    if (auto entry = findEntry(m_accounts, accountId); entry != m_accounts.end()) {
        entry->second = providerType;
    } else {
        m_accounts.emplace_back(accountId, providerType);
    }
    co_return;
}

QCoro::Task<std::optional<QString>> InMemoryMessageStore::providerTypeOf(QString accountId)
{
    const auto entry = findEntry(m_accounts, accountId);
    co_return entry == m_accounts.end() ? std::nullopt : std::optional(entry->second);
}

QCoro::Task<void> InMemoryMessageStore::clearAccount(QString accountId)
{
    if (auto account = m_messages.find(accountId); account != m_messages.end()) {
        account->removeIf([&](QMap<QString, StoredMessage>::iterator entry) {
            return folderOf(accountId, entry.key()) != folders::sent;
        });
    }
    co_return;
}

QCoro::Task<QStringList> InMemoryMessageStore::syncedRemoteIds(QString accountId)
{
    QStringList ids;
    for (const auto& remoteId : m_messages.value(accountId).keys()) {
        if (folderOf(accountId, remoteId) != folders::sent) {
            ids.append(remoteId);
        }
    }
    co_return ids;
}

QCoro::Task<void> InMemoryMessageStore::renameMessages(QString accountId, QHash<QString, QString> newIds)
{
    auto& messages = m_messages[accountId];
    auto& folders = m_folders[accountId];
    for (auto rename = newIds.cbegin(); rename != newIds.cend(); ++rename) {
        const auto& from = rename.key();
        const auto& to = rename.value();
        if (from == to || !messages.contains(from)) {
            continue;
        }
        auto message = messages.take(from);
        message.remoteId = to;
        messages.insert(to, message);
        moveEntry(folders, from, to);
        moveEntry(m_bodies, messageKey(accountId, from), messageKey(accountId, to));
        moveEntry(m_attachments, messageKey(accountId, from), messageKey(accountId, to));
    }
    for (auto& [remoteId, wakeAt] : m_snoozes[accountId]) {
        remoteId = newIds.value(remoteId, remoteId);
    }
    co_return;
}

QCoro::Task<void> InMemoryMessageStore::upsertMessage(StoredMessage message)
{
    // The folder map is left alone: a header stored again keeps its folder.
    m_messages[message.accountId].insert(message.remoteId, message);
    co_return;
}

QCoro::Task<bool> InMemoryMessageStore::refreshMessage(StoredMessage message)
{
    auto account = m_messages.find(message.accountId);
    if (account == m_messages.end()) {
        co_return false;
    }
    auto stored = account->find(message.remoteId);
    if (stored == account->end()) {
        co_return false;
    }
    message.threadId = stored->threadId;
    message.isRead = stored->isRead;
    message.isStarred = stored->isStarred;
    message.screeningState = stored->screeningState;
    *stored = std::move(message);
    co_return true;
}

QCoro::Task<void> InMemoryMessageStore::removeMessage(QString accountId, QString remoteId)
{
    if (auto account = m_messages.find(accountId); account != m_messages.end()) {
        account->remove(remoteId);
    }
    co_return;
}

QCoro::Task<void> InMemoryMessageStore::setMessageFlags(QString accountId, QString remoteId, MessageFlags flags)
{
    applyFlags(accountId, remoteId, flags);
    co_return;
}

void InMemoryMessageStore::applyFlags(const QString& accountId, const QString& remoteId, const MessageFlags& flags)
{
    if (auto account = m_messages.find(accountId); account != m_messages.end()) {
        if (auto message = account->find(remoteId); message != account->end()) {
            *message = message->withFlags(flags);
        }
    }
}

QCoro::Task<void> InMemoryMessageStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    m_folders[accountId].insert(remoteId, folder);
    co_return;
}

QString InMemoryMessageStore::folderOf(const QString& accountId, const QString& remoteId) const
{
    return m_folders.value(accountId).value(remoteId, folders::inbox);
}

QList<StoredMessage> InMemoryMessageStore::messagesWhere(const QString& accountId, const auto& predicate) const
{
    QList<StoredMessage> result;
    for (const auto& message : m_messages.value(accountId)) {
        if (predicate(message)) {
            result.append(message);
        }
    }
    return result;
}

QCoro::Task<QList<StoredMessage>> InMemoryMessageStore::messagesFor(QString accountId, int limit)
{
    auto result = messagesWhere(accountId, [&](const StoredMessage& message) {
        return folderOf(accountId, message.remoteId) == folders::inbox;
    });
    sortNewestFirst(result);
    co_return result.mid(0, std::max(limit, 0));
}

QCoro::Task<QList<StoredMessage>> InMemoryMessageStore::messagesIn(QString accountId, QString folder)
{
    auto result = messagesWhere(accountId, [&](const StoredMessage& message) {
        return folderOf(accountId, message.remoteId) == folder;
    });
    sortNewestFirst(result);
    co_return result;
}

QCoro::Task<QList<StoredMessage>> InMemoryMessageStore::messagesInThread(QString accountId, QString threadId)
{
    auto result = messagesWhere(accountId, [&](const StoredMessage& message) { return message.threadId == threadId; });
    sortOldestFirst(result);
    co_return result;
}

QCoro::Task<QList<StoredMessage>> InMemoryMessageStore::starredMessages(QString accountId)
{
    auto result = messagesWhere(accountId, [](const StoredMessage& message) { return message.isStarred; });
    sortNewestFirst(result);
    co_return result;
}

QCoro::Task<QStringList> InMemoryMessageStore::unreadInboxIds(QString accountId)
{
    QStringList ids;
    const auto unread = messagesWhere(accountId, [&](const StoredMessage& message) {
        return folderOf(accountId, message.remoteId) == folders::inbox
            && message.screeningState == screening_states::accepted && !message.isRead;
    });
    for (const auto& message : unread) {
        ids.append(message.remoteId);
    }
    co_return ids;
}

QCoro::Task<QList<StoredMessage>> InMemoryMessageStore::searchMessages(QString accountId, QString query)
{
    const auto needle = foldCase(query.trimmed());
    if (needle.isEmpty()) {
        co_return QList<StoredMessage>{};
    }
    auto result = messagesWhere(accountId, [&](const StoredMessage& message) {
        if (message.screeningState != screening_states::accepted) {
            return false;
        }
        const auto body = m_bodies.value(message.key()).plainText;
        for (const auto& text : {std::optional(message.fromAddress), message.fromDisplay, message.subject,
                                 message.preview, body}) {
            if (foldCase(text.value_or(QString())).contains(needle)) {
                return true;
            }
        }
        return false;
    });
    sortNewestFirst(result);
    co_return result.mid(0, kSearchLimit);
}

QCoro::Task<void> InMemoryMessageStore::saveBody(QString accountId, QString remoteId,
                                                 std::optional<QString> plainText, std::optional<QString> html)
{
    m_bodies.insert(messageKey(accountId, remoteId), StoredBody{std::move(plainText), std::move(html)});
    co_return;
}

QCoro::Task<std::optional<StoredBody>> InMemoryMessageStore::bodyFor(QString accountId, QString remoteId)
{
    const auto body = m_bodies.constFind(messageKey(accountId, remoteId));
    co_return body == m_bodies.constEnd() ? std::nullopt : std::optional(*body);
}

QCoro::Task<void> InMemoryMessageStore::saveAttachments(QString accountId, QString remoteId,
                                                        QList<MailAttachment> attachments)
{
    m_attachments.insert(messageKey(accountId, remoteId), attachments);
    co_return;
}

QCoro::Task<QList<MailAttachment>> InMemoryMessageStore::attachmentsFor(QString accountId, QString remoteId)
{
    co_return m_attachments.value(messageKey(accountId, remoteId));
}

QCoro::Task<std::optional<SyncCursorData>> InMemoryMessageStore::cursorFor(QString accountId, QString /*mailbox*/)
{
    const auto cursor = m_cursors.constFind(accountId);
    co_return cursor == m_cursors.constEnd() ? std::nullopt : std::optional(*cursor);
}

QCoro::Task<void> InMemoryMessageStore::saveCursor(QString accountId, QString /*mailbox*/, SyncCursorData cursor)
{
    m_cursors.insert(accountId, cursor);
    co_return;
}

QCoro::Task<QSet<QString>> InMemoryMessageStore::knownCorrespondents(QString accountId)
{
    co_return m_correspondents.value(accountId);
}

QCoro::Task<QList<SenderRule>> InMemoryMessageStore::senderRules(QString accountId)
{
    co_return m_rules.value(accountId);
}

QCoro::Task<void> InMemoryMessageStore::saveSenderRule(QString accountId, SenderRule rule)
{
    m_rules[accountId].append(rule);
    co_return;
}

QCoro::Task<void> InMemoryMessageStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    if (auto rules = m_rules.find(accountId); rules != m_rules.end()) {
        rules->removeIf([&](const SenderRule& stored) {
            return stored.ruleType == rule.ruleType && stored.normalizedValue == rule.normalizedValue
                && stored.action == rule.action;
        });
    }
    co_return;
}

QCoro::Task<void> InMemoryMessageStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    auto& snoozes = m_snoozes[accountId];
    if (auto entry = findEntry(snoozes, remoteId); entry != snoozes.end()) {
        entry->second = until;
    } else {
        snoozes.emplace_back(remoteId, until);
    }
    co_return;
}

QCoro::Task<void> InMemoryMessageStore::clearSnooze(QString accountId, QString remoteId)
{
    if (auto snoozes = m_snoozes.find(accountId); snoozes != m_snoozes.end()) {
        std::erase_if(*snoozes, [&](const auto& entry) { return entry.first == remoteId; });
    }
    co_return;
}

QCoro::Task<QStringList> InMemoryMessageStore::dueSnoozes(QString accountId, QDateTime now)
{
    QStringList due;
    for (const auto& [remoteId, wakeAt] : m_snoozes.value(accountId)) {
        if (wakeAt <= now) {
            due.append(remoteId);
        }
    }
    co_return due;
}

QCoro::Task<void> InMemoryMessageStore::saveDraft(LocalDraft draft)
{
    m_drafts.insert(draft.id, draft);
    co_return;
}

QCoro::Task<bool> InMemoryMessageStore::replaceDraft(LocalDraft draft, QString whenStatus)
{
    const auto stored = m_drafts.constFind(draft.id);
    if (stored == m_drafts.constEnd() || stored->status != whenStatus) {
        co_return false;
    }
    m_drafts.insert(draft.id, draft);
    co_return true;
}

bool InMemoryMessageStore::wentOut(const LocalDraft& draft) const
{
    return m_messages.value(draft.accountId).contains(sentCopyRemoteId(draft.id));
}

QCoro::Task<bool> InMemoryMessageStore::saveDraftUnlessSent(LocalDraft draft)
{
    const auto stored = m_drafts.constFind(draft.id);
    if ((stored != m_drafts.constEnd() && stored->status == draft_statuses::sending) || wentOut(draft)) {
        co_return false;
    }
    m_drafts.insert(draft.id, draft);
    co_return true;
}

QCoro::Task<std::optional<LocalDraft>> InMemoryMessageStore::claimForSending(QString accountId, QString draftId,
                                                                            QDateTime now)
{
    const auto stored = m_drafts.constFind(draftId);
    if (stored == m_drafts.constEnd() || stored->accountId != accountId || !isClaimable(*stored, now)
        || wentOut(*stored)) {
        co_return std::nullopt;
    }
    auto claimed = stored->withStatus(draft_statuses::sending, now);
    m_drafts.insert(draftId, claimed);
    co_return claimed;
}

QCoro::Task<void> InMemoryMessageStore::deleteDraft(QString /*accountId*/, QString draftId)
{
    m_drafts.remove(draftId);
    co_return;
}

QCoro::Task<QList<LocalDraft>> InMemoryMessageStore::draftsFor(QString accountId, std::optional<QString> status)
{
    QList<LocalDraft> result;
    for (const auto& draft : m_drafts) {
        if (draft.accountId == accountId && (!status || draft.status == *status)) {
            result.append(draft);
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const LocalDraft& a, const LocalDraft& b) { return a.updatedAt > b.updatedAt; });
    co_return result;
}

QCoro::Task<std::optional<QString>> InMemoryMessageStore::signatureOf(QString accountId)
{
    const auto signature = m_signatures.constFind(accountId);
    co_return signature == m_signatures.constEnd() ? std::nullopt : std::optional(*signature);
}

QCoro::Task<void> InMemoryMessageStore::setSignature(QString accountId, std::optional<QString> signature)
{
    if (signature && !signature->trimmed().isEmpty()) {
        m_signatures.insert(accountId, *signature);
    } else {
        m_signatures.remove(accountId);
    }
    co_return;
}

void InMemoryMessageStore::storeOperation(const PendingOperation& operation, const QString& status)
{
    StoredOperation stored{.operation = operation, .status = status};
    if (auto entry = findEntry(m_operations, operation.id); entry != m_operations.end()) {
        entry->second = std::move(stored);
    } else {
        m_operations.emplace_back(operation.id, std::move(stored));
    }
}

QCoro::Task<void> InMemoryMessageStore::writeChanges(QList<MessageChange> changes, PendingOperationsWrite queue)
{
    for (const auto& change : changes) {
        if (change.folder) {
            m_folders[change.accountId].insert(change.remoteId, *change.folder);
        }
        applyFlags(change.accountId, change.remoteId, change.flags);
    }
    for (const auto& operation : queue.failed) {
        storeOperation(operation, operation_statuses::failed);
    }
    for (const auto& id : queue.removed) {
        if (auto entry = findEntry(m_operations, id); entry != m_operations.end()) {
            m_operations.erase(entry);
        }
    }
    for (const auto& operation : queue.pending) {
        storeOperation(operation, operation_statuses::pending);
    }
    co_return;
}

QCoro::Task<QList<PendingOperation>> InMemoryMessageStore::pendingOperations()
{
    QList<PendingOperation> result;
    for (const auto& [id, stored] : m_operations) {
        if (stored.status == operation_statuses::pending) {
            result.append(stored.operation);
        }
    }
    co_return result;
}

} // namespace ostrel
