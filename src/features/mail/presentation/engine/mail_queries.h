#pragma once

#include "core/async/task_scope.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/mail_attachment.h"
#include "features/mail/domain/mail_connections.h"
#include "features/mail/domain/mail_message.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/engine/message_store_source.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// What the screens read of the mail: folders, starred, search, threads,
// attachments, drafts and signatures across every account in the store, and
// the full copy of a message from its server. Nothing here changes the mail;
// changes go through the MailController.
class MailQueries {
public:
    MailQueries(MessageStoreSource store, std::shared_ptr<MailConnections> connections);
    ~MailQueries();

    MailQueries(const MailQueries&) = delete;
    MailQueries& operator=(const MailQueries&) = delete;

    // Each across every account, newest first.
    QCoro::Task<QList<StoredMessage>> folderFor(QString folder);
    QCoro::Task<QList<StoredMessage>> starredFor();
    QCoro::Task<QList<StoredMessage>> search(QString query);
    // Every draft and outbox entry, the latest change first.
    QCoro::Task<QList<LocalDraft>> allDrafts();

    // The message's conversation as stored; the message alone without one.
    QCoro::Task<QList<StoredMessage>> threadFor(StoredMessage message);
    QCoro::Task<QList<MailAttachment>> attachmentsFor(StoredMessage message);
    // The full message from its server; none when it cannot be had.
    QCoro::Task<std::optional<MailMessage>> fetchOriginal(StoredMessage message);
    // The account's signature (HTML); none means no signature.
    QCoro::Task<std::optional<QString>> signatureOf(QString accountId);
    // "gmail", "microsoft" or "imap_smtp"; none for an unknown account.
    QCoro::Task<std::optional<QString>> providerTypeOf(QString accountId);

private:
    using AccountQuery = std::function<QCoro::Task<QList<StoredMessage>>(MessageStore& store, const QString& account)>;
    QCoro::Task<QList<StoredMessage>> acrossAccounts(AccountQuery query);
    QCoro::Task<std::shared_ptr<MessageStore>> store();

    MessageStoreSource m_store;
    std::shared_ptr<MailConnections> m_connections;
    TaskScope m_scope;
};

} // namespace ostrel
