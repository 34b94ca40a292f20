#pragma once

#include "features/mail/domain/mail_provider.h"
#include "support/manual_gate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <exception>
#include <memory>

namespace ostrel::testing {

// One account's mailbox on a fake server: answers synchronize with
// `syncResult`, serves `messages` by id, and records every call in `calls`
// ("markRead(m1, true)"); sends are kept by the server. Calls naming an id in `failingIds` raise, as a
// refusing server would; fetching an id in `goneIds` raises MessageNotFound,
// as for a message deleted since it was listed, and one in `unreadableIds`
// raises UnreadableMessage with kUnreadableText, as for a message past the
// decoding limits. renamedIds() answers from `newNames` and records the ids it
// was asked about in `renameRequests`. With `holdChanges` set, every change
// call waits at that gate once recorded.
struct FakeMailbox {
    SyncResult syncResult;
    QHash<QString, MailMessage> messages;
    QSet<QString> failingIds;
    // Failures of `failingIds` as a server out of reach raises them.
    bool failuresAreTransient = false;
    QSet<QString> goneIds;
    QSet<QString> unreadableIds;
    static inline const QString kUnreadableText
        = QStringLiteral("This message was not read: it has more than 10000 parts.");
    ManualGate* holdChanges = nullptr;
    QHash<QString, QString> newNames;
    QList<QStringList> renameRequests;

    QList<SyncCursorData> cursorsSeen;
    QStringList fetched;
    QStringList calls;

    // Adds a message to serve and returns it.
    MailMessage& add(const QString& remoteId, const QString& fromAddress);
};

// The server behind every provider of a test: one mailbox per account, a
// switch that makes every account unreachable, gates that hold a sync or a
// send "on the wire", a failure for every send, the attachments it serves
// and the messages that went out.
struct FakeMailServer {
    QHash<QString, std::shared_ptr<FakeMailbox>> mailboxes;
    bool offline = false;
    ManualGate* holdSync = nullptr;
    ManualGate* holdSends = nullptr;
    // A send that reaches the server fails with this when set.
    std::exception_ptr sendFailure;
    QHash<QString, QByteArray> attachmentBytes; // "<message id>/<attachment id>"
    QList<DraftMessage> sent;
    QStringList providerTypesAsked;

    // The account's mailbox, made empty on first use.
    FakeMailbox& mailbox(const QString& accountId);
};

// The fake MailProvider: a short-lived provider of one account's mailbox on a
// fake server, as the connections hand out. Made without a server, it has a
// server and mailbox of its own, for tests that drive one provider.
class FakeMailProvider final : public MailProvider {
public:
    FakeMailProvider();
    FakeMailProvider(std::shared_ptr<FakeMailServer> server, const QString& accountId);

    FakeMailbox& mailbox() { return *m_mailbox; }
    FakeMailServer& server() { return *m_server; }

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override;
    QCoro::Task<QHash<QString, QString>> renamedIds(QStringList storedIds) override;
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
    // Raises NetworkException while the server is offline.
    void reach() const;
    // Records a call about `remoteId`, raising when the mailbox refuses it.
    void record(const QString& remoteId, const QString& call);
    auto waitIfHeld() { return (m_mailbox->holdChanges != nullptr ? m_mailbox->holdChanges : &m_open)->wait(); }

    std::shared_ptr<FakeMailServer> m_server;
    std::shared_ptr<FakeMailbox> m_mailbox;
    ManualGate m_open;
};

} // namespace ostrel::testing
