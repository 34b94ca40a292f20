/*
 * Wraps an in-memory message store so that a test can make chosen operations fail while the rest
 * keep working. Each override first passes its own name to check, which throws if that name is in
 * the failing set, and otherwise hands its arguments to the inner store and returns the inner
 * store's task. A failing operation therefore changes nothing. Tests may edit the set between
 * calls, so one store can break and recover within a test.
 */
#pragma once

#include "core/errors/database_exception.h"
#include "features/mail/domain/in_memory_message_store.h"

#include <QSet>

#include <memory>

namespace ostrel::testing {

// The in-memory store, except that the operations named in `failing` raise
// as a broken database would.
class FlakyStore final : public MessageStore {
public:
    // Holds method names spelled exactly as in the overrides below. A misspelled name matches
    // nothing and raises no error, so the test would run against a working store. Empty at first,
    // so nothing fails until a test asks for it.
    QSet<QString> failing;
    // Calls made through this reference skip check, so a test can prepare or inspect data even
    // while the same operation is set to fail. The reference is valid as long as this object
    // lives.
    InMemoryMessageStore& inner() { return *m_inner; }

    QCoro::Task<QStringList> accountIds() override
    {
        // This method is not a coroutine, as it has no co_await or co_return, so the exception
        // leaves at the call itself and is not kept in a task. A caller that calls and awaits in
        // one expression sees no difference; one that keeps the task for later gets the exception
        // earlier.
        check(QStringLiteral("accountIds"));
        return m_inner->accountIds();
    }
    QCoro::Task<void> registerAccount(QString accountId, QString providerType) override
    {
        check(QStringLiteral("registerAccount"));
        // The parameters end when this method returns, which may be before the task is finished,
        // so they are moved on rather than referred to.
        return m_inner->registerAccount(std::move(accountId), std::move(providerType));
    }
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) override
    {
        check(QStringLiteral("providerTypeOf"));
        return m_inner->providerTypeOf(std::move(accountId));
    }
    QCoro::Task<void> clearAccount(QString accountId) override
    {
        check(QStringLiteral("clearAccount"));
        return m_inner->clearAccount(std::move(accountId));
    }
    QCoro::Task<QStringList> syncedRemoteIds(QString accountId) override
    {
        check(QStringLiteral("syncedRemoteIds"));
        return m_inner->syncedRemoteIds(std::move(accountId));
    }
    QCoro::Task<void> renameMessages(QString accountId, QHash<QString, QString> newIds) override
    {
        check(QStringLiteral("renameMessages"));
        return m_inner->renameMessages(std::move(accountId), std::move(newIds));
    }
    QCoro::Task<void> upsertMessage(StoredMessage message) override
    {
        check(QStringLiteral("upsertMessage"));
        return m_inner->upsertMessage(std::move(message));
    }
    // Fails separately from upsertMessage: a test that wants every write of a message to break has
    // to name both. A false result comes from the inner store and is an ordinary answer, unlike
    // the exception.
    QCoro::Task<bool> refreshMessage(StoredMessage message) override
    {
        check(QStringLiteral("refreshMessage"));
        return m_inner->refreshMessage(std::move(message));
    }
    QCoro::Task<void> removeMessage(QString accountId, QString remoteId) override
    {
        check(QStringLiteral("removeMessage"));
        return m_inner->removeMessage(std::move(accountId), std::move(remoteId));
    }
    QCoro::Task<void> setMessageFlags(QString accountId, QString remoteId, MessageFlags flags) override
    {
        check(QStringLiteral("setMessageFlags"));
        return m_inner->setMessageFlags(std::move(accountId), std::move(remoteId), std::move(flags));
    }
    QCoro::Task<void> setFolder(QString accountId, QString remoteId, QString folder) override
    {
        check(QStringLiteral("setFolder"));
        return m_inner->setFolder(std::move(accountId), std::move(remoteId), std::move(folder));
    }
    QCoro::Task<QList<StoredMessage>> messagesFor(QString accountId, int limit) override
    {
        check(QStringLiteral("messagesFor"));
        // Moving an int just copies it; the call keeps the form of the other overrides.
        return m_inner->messagesFor(std::move(accountId), std::move(limit));
    }
    QCoro::Task<QList<StoredMessage>> messagesIn(QString accountId, QString folder) override
    {
        check(QStringLiteral("messagesIn"));
        return m_inner->messagesIn(std::move(accountId), std::move(folder));
    }
    QCoro::Task<QList<StoredMessage>> messagesInThread(QString accountId, QString threadId) override
    {
        check(QStringLiteral("messagesInThread"));
        return m_inner->messagesInThread(std::move(accountId), std::move(threadId));
    }
    QCoro::Task<QList<StoredMessage>> starredMessages(QString accountId) override
    {
        check(QStringLiteral("starredMessages"));
        return m_inner->starredMessages(std::move(accountId));
    }
    QCoro::Task<QStringList> unreadInboxIds(QString accountId) override
    {
        check(QStringLiteral("unreadInboxIds"));
        return m_inner->unreadInboxIds(std::move(accountId));
    }
    QCoro::Task<QList<StoredMessage>> searchMessages(QString accountId, QString query) override
    {
        check(QStringLiteral("searchMessages"));
        return m_inner->searchMessages(std::move(accountId), std::move(query));
    }
    // A missing plain text or HTML part is passed on as nullopt, not turned into an empty string.
    QCoro::Task<void> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText, std::optional<QString> html) override
    {
        check(QStringLiteral("saveBody"));
        return m_inner->saveBody(std::move(accountId), std::move(remoteId), std::move(plainText), std::move(html));
    }
    QCoro::Task<std::optional<StoredBody>> bodyFor(QString accountId, QString remoteId) override
    {
        check(QStringLiteral("bodyFor"));
        return m_inner->bodyFor(std::move(accountId), std::move(remoteId));
    }
    QCoro::Task<void> saveAttachments(QString accountId, QString remoteId, QList<MailAttachment> attachments) override
    {
        check(QStringLiteral("saveAttachments"));
        return m_inner->saveAttachments(std::move(accountId), std::move(remoteId), std::move(attachments));
    }
    QCoro::Task<QList<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) override
    {
        check(QStringLiteral("attachmentsFor"));
        return m_inner->attachmentsFor(std::move(accountId), std::move(remoteId));
    }
    QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) override
    {
        check(QStringLiteral("cursorFor"));
        return m_inner->cursorFor(std::move(accountId), std::move(mailbox));
    }
    QCoro::Task<void> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) override
    {
        check(QStringLiteral("saveCursor"));
        return m_inner->saveCursor(std::move(accountId), std::move(mailbox), std::move(cursor));
    }
    QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) override
    {
        check(QStringLiteral("knownCorrespondents"));
        return m_inner->knownCorrespondents(std::move(accountId));
    }
    QCoro::Task<QList<SenderRule>> senderRules(QString accountId) override
    {
        check(QStringLiteral("senderRules"));
        return m_inner->senderRules(std::move(accountId));
    }
    QCoro::Task<void> saveSenderRule(QString accountId, SenderRule rule) override
    {
        check(QStringLiteral("saveSenderRule"));
        return m_inner->saveSenderRule(std::move(accountId), std::move(rule));
    }
    QCoro::Task<void> deleteSenderRule(QString accountId, SenderRule rule) override
    {
        check(QStringLiteral("deleteSenderRule"));
        return m_inner->deleteSenderRule(std::move(accountId), std::move(rule));
    }
    QCoro::Task<void> setSnooze(QString accountId, QString remoteId, QDateTime until) override
    {
        check(QStringLiteral("setSnooze"));
        return m_inner->setSnooze(std::move(accountId), std::move(remoteId), std::move(until));
    }
    QCoro::Task<void> clearSnooze(QString accountId, QString remoteId) override
    {
        check(QStringLiteral("clearSnooze"));
        return m_inner->clearSnooze(std::move(accountId), std::move(remoteId));
    }
    QCoro::Task<QStringList> dueSnoozes(QString accountId, QDateTime now) override
    {
        check(QStringLiteral("dueSnoozes"));
        return m_inner->dueSnoozes(std::move(accountId), std::move(now));
    }
    QCoro::Task<void> saveDraft(LocalDraft draft) override
    {
        check(QStringLiteral("saveDraft"));
        return m_inner->saveDraft(std::move(draft));
    }
    QCoro::Task<bool> replaceDraft(LocalDraft draft, QString whenStatus) override
    {
        check(QStringLiteral("replaceDraft"));
        return m_inner->replaceDraft(std::move(draft), std::move(whenStatus));
    }
    QCoro::Task<bool> saveDraftUnlessSent(LocalDraft draft) override
    {
        check(QStringLiteral("saveDraftUnlessSent"));
        return m_inner->saveDraftUnlessSent(std::move(draft));
    }
    // An empty result is the inner store's own answer, while a broken database shows as an
    // exception, so tests can tell the two apart.
    QCoro::Task<std::optional<LocalDraft>> claimForSending(QString accountId, QString draftId, QDateTime now) override
    {
        check(QStringLiteral("claimForSending"));
        return m_inner->claimForSending(std::move(accountId), std::move(draftId), std::move(now));
    }
    QCoro::Task<void> deleteDraft(QString accountId, QString draftId) override
    {
        check(QStringLiteral("deleteDraft"));
        return m_inner->deleteDraft(std::move(accountId), std::move(draftId));
    }
    QCoro::Task<QList<LocalDraft>> draftsFor(QString accountId, std::optional<QString> status) override
    {
        check(QStringLiteral("draftsFor"));
        return m_inner->draftsFor(std::move(accountId), std::move(status));
    }
    QCoro::Task<std::optional<QString>> signatureOf(QString accountId) override
    {
        check(QStringLiteral("signatureOf"));
        return m_inner->signatureOf(std::move(accountId));
    }
    QCoro::Task<void> setSignature(QString accountId, std::optional<QString> signature) override
    {
        check(QStringLiteral("setSignature"));
        return m_inner->setSignature(std::move(accountId), std::move(signature));
    }
    // The message changes and the queue write travel in one call behind one check, so a failure
    // here drops both together. The test that expects neither the change nor its replay to be kept
    // rests on this.
    QCoro::Task<void> writeChanges(QList<MessageChange> changes, PendingOperationsWrite queue) override
    {
        check(QStringLiteral("writeChanges"));
        return m_inner->writeChanges(std::move(changes), std::move(queue));
    }
    // Reads of the queue have their own name, so they still work while writeChanges is failing,
    // and a test can confirm that nothing was stored.
    QCoro::Task<QList<PendingOperation>> pendingOperations() override
    {
        check(QStringLiteral("pendingOperations"));
        return m_inner->pendingOperations();
    }

private:
    // The match is exact and case-sensitive. A name keeps failing on every call until it is taken
    // out of the set; there is no count of failures. A new override must call this first with its
    // own name, or it cannot be made to fail.
    void check(const QString& operation) const
    {
        if (failing.contains(operation)) {
            // The error is the same for every operation, so a test cannot learn from it which call
            // failed.
            throw DatabaseException(1, QStringLiteral("disk I/O error"));
        }
    }

    // Created with the wrapper and not replaced by any method here, so the overrides use it
    // without a null check. Each wrapper starts with its own store, and as a unique_ptr it also
    // keeps the wrapper from being copied.
    std::unique_ptr<InMemoryMessageStore> m_inner = std::make_unique<InMemoryMessageStore>();
};

} // namespace ostrel::testing
