#pragma once

#include "features/mail/data/imap/imap_inbox_status.h"
#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/mail_message.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace ostrel {

// One connection's worth of IMAP work (plus sending over SMTP) for one
// account. It connects and logs in on first use; every operation on a UID
// selects INBOX first, since the UIDs are those of the INBOX. Commands run one
// after another; the owner awaits each and finally calls close().
class ImapSession {
public:
    virtual ~ImapSession() = default;

    virtual QCoro::Task<ImapInboxStatus> selectInbox() = 0;
    // UIDs from `first` up to `next` − 1 that exist, ascending; nothing is
    // sent when first ≥ next. INBOX must be selected already.
    virtual QCoro::Task<QList<quint32>> uidsInRange(quint32 first, quint32 next) = 0;
    // The whole message (BODY.PEEK[], so \Seen is left alone), decoded.
    // One the server reports larger than MimeBudget allows is not
    // downloaded: UnreadableMessage, as for downloadAttachment.
    virtual QCoro::Task<MailMessage> fetchMessage(quint32 uid) = 0;
    virtual QCoro::Task<QByteArray> downloadAttachment(quint32 uid, QString partId) = 0;
    virtual QCoro::Task<void> setSeen(quint32 uid, bool seen) = 0;
    virtual QCoro::Task<void> setFlagged(quint32 uid, bool flagged) = 0;
    virtual QCoro::Task<void> moveToTrash(quint32 uid) = 0;
    // To the mailbox marked \Archive, else to the trash; with neither the
    // message stays where it is (archiving never deletes).
    virtual QCoro::Task<void> moveToArchive(quint32 uid) = 0;
    virtual QCoro::Task<void> moveToJunk(quint32 uid) = 0;
    // Moves the trashed messages whose Message-ID contains `messageId` back to INBOX.
    virtual QCoro::Task<void> restoreFromTrash(QString messageId) = 0;
    // The same for archived messages: looked for in the \Archive mailbox, then the trash.
    virtual QCoro::Task<void> restoreFromArchive(QString messageId) = 0;
    virtual QCoro::Task<void> sendMessage(DraftMessage draft, QString fromAddress) = 0;
    // Logs out when logged in and drops the connection. Never fails.
    virtual QCoro::Task<void> close() = 0;
};

} // namespace ostrel
