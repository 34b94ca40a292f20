#pragma once

#include "core/db/sql_value.h"
#include "features/mail/domain/message_store.h"

#include <memory>

namespace ostrel {

class AppDatabase;

// The normal message store: every call reads or writes the encrypted
// database, with no cache of its own. Where it differs from the in-memory
// store on purpose: a sender rule replaces the account's earlier rule for the
// same type and value; storing a header again files it back into "INBOX"
// with the new read flag and screening state but keeps its star; removing a
// message also removes its body and attachments; settings (signature,
// snoozes) exist only for registered accounts; dates keep whole seconds;
// search treats "%" and "_" as spaces.
class DatabaseMessageStore final : public MessageStore {
public:
    explicit DatabaseMessageStore(std::shared_ptr<AppDatabase> database);

    QCoro::Task<QStringList> accountIds() override;
    QCoro::Task<void> registerAccount(QString accountId, QString providerType) override;
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) override;
    QCoro::Task<void> clearAccount(QString accountId) override;
    QCoro::Task<QStringList> syncedRemoteIds(QString accountId) override;
    QCoro::Task<void> renameMessages(QString accountId, QHash<QString, QString> newIds) override;

    QCoro::Task<void> upsertMessage(StoredMessage message) override;
    QCoro::Task<bool> refreshMessage(StoredMessage message) override;
    QCoro::Task<void> removeMessage(QString accountId, QString remoteId) override;
    QCoro::Task<void> setMessageFlags(QString accountId, QString remoteId, MessageFlags flags) override;
    QCoro::Task<void> setFolder(QString accountId, QString remoteId, QString folder) override;
    QCoro::Task<QList<StoredMessage>> messagesFor(QString accountId, int limit) override;
    QCoro::Task<QList<StoredMessage>> messagesIn(QString accountId, QString folder) override;
    QCoro::Task<QList<StoredMessage>> messagesInThread(QString accountId, QString threadId) override;
    QCoro::Task<QList<StoredMessage>> starredMessages(QString accountId) override;
    QCoro::Task<QStringList> unreadInboxIds(QString accountId) override;
    QCoro::Task<QList<StoredMessage>> searchMessages(QString accountId, QString query) override;

    QCoro::Task<void> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                               std::optional<QString> html = std::nullopt) override;
    QCoro::Task<std::optional<StoredBody>> bodyFor(QString accountId, QString remoteId) override;
    QCoro::Task<void> saveAttachments(QString accountId, QString remoteId, QList<MailAttachment> attachments) override;
    QCoro::Task<QList<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) override;

    QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) override;
    QCoro::Task<void> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) override;

    QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) override;
    QCoro::Task<QList<SenderRule>> senderRules(QString accountId) override;
    QCoro::Task<void> saveSenderRule(QString accountId, SenderRule rule) override;
    QCoro::Task<void> deleteSenderRule(QString accountId, SenderRule rule) override;

    QCoro::Task<void> setSnooze(QString accountId, QString remoteId, QDateTime until) override;
    QCoro::Task<void> clearSnooze(QString accountId, QString remoteId) override;
    QCoro::Task<QStringList> dueSnoozes(QString accountId, QDateTime now) override;

    QCoro::Task<void> saveDraft(LocalDraft draft) override;
    QCoro::Task<bool> replaceDraft(LocalDraft draft, QString whenStatus) override;
    QCoro::Task<bool> saveDraftUnlessSent(LocalDraft draft) override;
    QCoro::Task<std::optional<LocalDraft>> claimForSending(QString accountId, QString draftId,
                                                           QDateTime now) override;
    QCoro::Task<void> deleteDraft(QString accountId, QString draftId) override;
    QCoro::Task<QList<LocalDraft>> draftsFor(QString accountId, std::optional<QString> status = std::nullopt) override;

    QCoro::Task<std::optional<QString>> signatureOf(QString accountId) override;
    QCoro::Task<void> setSignature(QString accountId, std::optional<QString> signature) override;

    QCoro::Task<void> writeChanges(QList<MessageChange> changes, PendingOperationsWrite queue) override;
    QCoro::Task<QList<PendingOperation>> pendingOperations() override;

private:
    QCoro::Task<QList<StoredMessage>> selectMessages(const QString& whereAndOrder, const SqlParams& params);

    std::shared_ptr<AppDatabase> m_database;
};

} // namespace ostrel
