#pragma once

#include "features/mail/data/imap/imap_session_factory.h"
#include "features/mail/domain/mail_provider.h"

#include <memory>

namespace ostrel {

// The MailProvider for any IMAP mailbox, sending over SMTP. It syncs the
// INBOX by UID. Every operation takes a new session from the factory, works on
// that one connection and closes it again, also when it fails; the failure is
// then raised unchanged.
class ImapSmtpProvider final : public MailProvider {
public:
    // How many of the newest UIDs the first sync of a mailbox covers.
    static constexpr quint32 kFirstSyncWindow = 50;

    ImapSmtpProvider(QString accountId, std::shared_ptr<ImapSessionFactory> sessions);

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override;
    QCoro::Task<QByteArray> downloadAttachment(QString messageRemoteId, QString attachmentId) override;
    QCoro::Task<void> setStarred(QString remoteId, bool starred) override;
    QCoro::Task<void> markRead(QString remoteId, bool read) override;
    // "ARCHIVE" and "TRASH" move to the trash; other folders do nothing.
    QCoro::Task<void> move(QString remoteId, QString folder) override;
    QCoro::Task<void> deleteMessage(QString remoteId) override;
    QCoro::Task<void> markSpam(QString remoteId) override;
    // Searches by Message-ID where the message went: the \Archive mailbox
    // or the trash for archived mail, the trash otherwise; without a
    // Message-ID nothing happens.
    QCoro::Task<void> restoreToInbox(QString remoteId, QString fromFolder,
                                     std::optional<QString> rfcMessageId) override;
    QCoro::Task<void> send(DraftMessage draft) override;

private:
    QCoro::Task<std::unique_ptr<ImapSession>> openSession();

    QString m_accountId;
    std::shared_ptr<ImapSessionFactory> m_sessions;
};

} // namespace ostrel
