#pragma once

#include "features/mail/domain/imap_config.h"
#include "features/mail/data/imap/imap_session.h"
#include "features/mail/data/imap/mail_connection_settings.h"

#include <memory>

namespace ostrel {

class ImapClient;

// The ImapSession over libetpan and GMime. Every blocking step (connecting,
// each command, MIME work, SMTP) runs on the settings' worker pool; the
// coroutine resumes on the caller's thread.
class LibetpanImapSession final : public ImapSession {
public:
    LibetpanImapSession(ImapConfig config, MailConnectionSettings settings);
    ~LibetpanImapSession() override;

    QCoro::Task<ImapInboxStatus> selectInbox() override;
    QCoro::Task<QList<quint32>> uidsInRange(quint32 first, quint32 next) override;
    QCoro::Task<MailMessage> fetchMessage(quint32 uid) override;
    QCoro::Task<QByteArray> downloadAttachment(quint32 uid, QString partId) override;
    QCoro::Task<void> setSeen(quint32 uid, bool seen) override;
    QCoro::Task<void> setFlagged(quint32 uid, bool flagged) override;
    QCoro::Task<void> moveToTrash(quint32 uid) override;
    QCoro::Task<void> moveToArchive(quint32 uid) override;
    QCoro::Task<void> moveToJunk(quint32 uid) override;
    QCoro::Task<void> restoreFromTrash(QString messageId) override;
    QCoro::Task<void> restoreFromArchive(QString messageId) override;
    QCoro::Task<void> sendMessage(DraftMessage draft, QString fromAddress) override;
    QCoro::Task<void> close() override;

private:
    std::shared_ptr<ImapClient> client();

    ImapConfig m_config;
    MailConnectionSettings m_settings;
    std::shared_ptr<ImapClient> m_client;
};

} // namespace ostrel
