#pragma once

#include "features/mail/data/gmail/gmail_api.h"
#include "features/mail/domain/mail_provider.h"

#include <memory>

namespace ostrel {

// A Gmail mailbox: sync through the mailbox history, folders through labels,
// sending through a raw MIME message. The cursor holds "historyId".
class GmailProvider final : public MailProvider {
public:
    explicit GmailProvider(std::unique_ptr<GmailApi> api);

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString messageRemoteId, QString attachmentId) override;
    QCoro::Task<void> setStarred(QString remoteId, bool starred) override;
    QCoro::Task<void> markRead(QString remoteId, bool read) override;
    QCoro::Task<void> move(QString remoteId, QString folder) override;
    QCoro::Task<void> deleteMessage(QString remoteId) override;
    QCoro::Task<void> markSpam(QString remoteId) override;
    QCoro::Task<void> restoreToInbox(QString remoteId, QString fromFolder,
                                     std::optional<QString> rfcMessageId) override;
    QCoro::Task<void> send(DraftMessage draft) override;

private:
    QCoro::Task<SyncResult> initialSync();
    QCoro::Task<SyncResult> historySync(QString historyId);
    QCoro::Task<SyncResult> resetSync();
    // Adds the label when `present`, removes it otherwise.
    QCoro::Task<void> setLabel(QString remoteId, QString label, bool present);

    std::unique_ptr<GmailApi> m_api;
};

} // namespace ostrel
