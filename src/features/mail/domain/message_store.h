#pragma once

#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/mail_attachment.h"
#include "features/mail/domain/pending_operation.h"
#include "features/screening/domain/sender_rule.h"
#include "features/mail/domain/stored_body.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/domain/sync_cursor.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// Everything the product knows about mail, behind one asynchronous contract.
// "Newest first" sorts by sentAt with undated messages last; "oldest first"
// is the reverse. Operations raise on failure.
class MessageStore {
public:
    virtual ~MessageStore() = default;

    // Accounts
    virtual QCoro::Task<QStringList> accountIds() = 0;
    virtual QCoro::Task<void> registerAccount(QString accountId, QString providerType) = 0;
    virtual QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId) = 0;
    // Drops the account's messages that came from its server. The records
    // that exist only here, the sent messages filed in "SENT", stay: no
    // server lists them again.
    virtual QCoro::Task<void> clearAccount(QString accountId) = 0;
    // The remote ids of the account's messages that came from its server:
    // every one but the sent messages filed in "SENT".
    virtual QCoro::Task<QStringList> syncedRemoteIds(QString accountId) = 0;
    // Files messages under new remote ids (old id → new id) with everything
    // kept for them: folder, read state, star, screening state, body,
    // attachments and snooze. A copy already stored under a new id gives way
    // to the renamed message, which holds what the user did. Ids the account
    // has no message for are skipped.
    virtual QCoro::Task<void> renameMessages(QString accountId, QHash<QString, QString> newIds) = 0;

    // Message headers and folders
    virtual QCoro::Task<void> upsertMessage(StoredMessage message) = 0;
    // A message the server reported again: when a header with its key is
    // stored, only its content (sender, subject, preview, date, Message-ID)
    // is replaced; read state, star, folder and screening state stay as the
    // user left them. False, and nothing stored, when there is none.
    virtual QCoro::Task<bool> refreshMessage(StoredMessage message) = 0;
    virtual QCoro::Task<void> removeMessage(QString accountId, QString remoteId) = 0;
    virtual QCoro::Task<void> setMessageFlags(QString accountId, QString remoteId, MessageFlags flags) = 0;
    virtual QCoro::Task<void> setFolder(QString accountId, QString remoteId, QString folder) = 0;
    virtual QCoro::Task<QList<StoredMessage>> messagesFor(QString accountId, int limit) = 0;
    virtual QCoro::Task<QList<StoredMessage>> messagesIn(QString accountId, QString folder) = 0;
    virtual QCoro::Task<QList<StoredMessage>> messagesInThread(QString accountId, QString threadId) = 0;
    virtual QCoro::Task<QList<StoredMessage>> starredMessages(QString accountId) = 0;
    // The accepted, unread messages of the account's inbox, by remote id:
    // all of them, not only a loaded page.
    virtual QCoro::Task<QStringList> unreadInboxIds(QString accountId) = 0;
    virtual QCoro::Task<QList<StoredMessage>> searchMessages(QString accountId, QString query) = 0;

    // Bodies and attachments
    virtual QCoro::Task<void> saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                       std::optional<QString> html = std::nullopt) = 0;
    virtual QCoro::Task<std::optional<StoredBody>> bodyFor(QString accountId, QString remoteId) = 0;
    virtual QCoro::Task<void> saveAttachments(QString accountId, QString remoteId,
                                              QList<MailAttachment> attachments) = 0;
    virtual QCoro::Task<QList<MailAttachment>> attachmentsFor(QString accountId, QString remoteId) = 0;

    // Sync cursors
    virtual QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) = 0;
    virtual QCoro::Task<void> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) = 0;

    // Screening
    virtual QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) = 0;
    virtual QCoro::Task<QList<SenderRule>> senderRules(QString accountId) = 0;
    virtual QCoro::Task<void> saveSenderRule(QString accountId, SenderRule rule) = 0;
    virtual QCoro::Task<void> deleteSenderRule(QString accountId, SenderRule rule) = 0;

    // Snoozes
    virtual QCoro::Task<void> setSnooze(QString accountId, QString remoteId, QDateTime until) = 0;
    virtual QCoro::Task<void> clearSnooze(QString accountId, QString remoteId) = 0;
    virtual QCoro::Task<QStringList> dueSnoozes(QString accountId, QDateTime now) = 0;

    // Drafts and outbox
    virtual QCoro::Task<void> saveDraft(LocalDraft draft) = 0;
    // Writes the draft only when the draft stored under its id has the
    // status `whenStatus`; answers whether it wrote. A send's outcome uses
    // it, so a draft deleted or taken back meanwhile stays so.
    virtual QCoro::Task<bool> replaceDraft(LocalDraft draft, QString whenStatus) = 0;
    // The compose window's save: writes the draft unless it went out (its
    // copy is filed under sentCopyRemoteId) or is being sent; answers whether
    // it wrote.
    virtual QCoro::Task<bool> saveDraftUnlessSent(LocalDraft draft) = 0;
    // The outbox's claim before a send: moves the draft from "outbox" to
    // "sending" (changed at `now`) only when it is due (no send time, or one
    // not after `now`) and never went out; answers the claimed draft. Synced
    // to disk before it answers: a power loss cannot undo a claim, so no
    // message goes out twice.
    virtual QCoro::Task<std::optional<LocalDraft>> claimForSending(QString accountId, QString draftId,
                                                                   QDateTime now) = 0;
    virtual QCoro::Task<void> deleteDraft(QString accountId, QString draftId) = 0;
    virtual QCoro::Task<QList<LocalDraft>> draftsFor(QString accountId,
                                                     std::optional<QString> status = std::nullopt) = 0;

    // Signatures
    virtual QCoro::Task<std::optional<QString>> signatureOf(QString accountId) = 0;
    virtual QCoro::Task<void> setSignature(QString accountId, std::optional<QString> signature) = 0;

    // Queued server changes, kept so that they survive a restart. The
    // account is the operation's payload "account".
    // Applies the user's changes to messages and writes the queue in one
    // transaction: a crash keeps both or neither, so no change is kept that
    // the server would never learn of. An operation is stored under its id,
    // replacing what was stored under that id.
    virtual QCoro::Task<void> writeChanges(QList<MessageChange> changes, PendingOperationsWrite queue) = 0;
    // The operations with status "pending", in the order they were first
    // saved. Rows of an operation type this version does not know are left out.
    virtual QCoro::Task<QList<PendingOperation>> pendingOperations() = 0;
};

} // namespace ostrel
