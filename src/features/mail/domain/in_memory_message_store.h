#pragma once

#include "features/mail/domain/message_store.h"

#include <QHash>
#include <QMap>

#include <utility>
#include <vector>

namespace ostrel {

// The store that stands in for the database for a whole run when the database
// cannot be set up. Everything lives in maps and is lost at exit; it never fails.
// Where it differs from the database store on purpose: rules are appended (not
// replaced per value) and deleted by type, value and action; a re-stored
// header keeps its folder and takes its star from the new record; removing or
// clearing messages leaves their bodies and attachments; settings (signature,
// snoozes) need no registered account; dates keep their milliseconds; search
// takes "%" and "_" as they are; deleting a draft ignores the account.
class InMemoryMessageStore final : public MessageStore {
public:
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
    // Entries in the order their keys were first inserted.
    template <typename Value>
    using InsertionOrdered = std::vector<std::pair<QString, Value>>;

    QString folderOf(const QString& accountId, const QString& remoteId) const;
    QList<StoredMessage> messagesWhere(const QString& accountId, const auto& predicate) const;
    void applyFlags(const QString& accountId, const QString& remoteId, const MessageFlags& flags);
    void storeOperation(const PendingOperation& operation, const QString& status);
    bool wentOut(const LocalDraft& draft) const;

    InsertionOrdered<QString> m_accounts;
    QHash<QString, InsertionOrdered<QDateTime>> m_snoozes;
    QHash<QString, QMap<QString, StoredMessage>> m_messages;
    QHash<QString, QHash<QString, QString>> m_folders;
    QHash<QString, SyncCursorData> m_cursors;
    QHash<QString, QSet<QString>> m_correspondents;
    QHash<QString, QList<SenderRule>> m_rules;
    QHash<QString, QString> m_signatures;
    QHash<QString, QList<MailAttachment>> m_attachments;
    QHash<QString, LocalDraft> m_drafts;
    QHash<QString, StoredBody> m_bodies;
    struct StoredOperation {
        PendingOperation operation;
        QString status;
    };
    InsertionOrdered<StoredOperation> m_operations;
};

} // namespace ostrel
