#pragma once

#include "features/mail/domain/mail_provider.h"
#include "support/manual_gate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace ostrel::testing {

// A scripted mailbox: answers synchronize with `syncResult`, serves
// `messages` by id, and records every call in `calls` ("markRead(m1, true)").
// Calls naming an id in `failingIds` raise, as a refusing server would;
// fetching an id in `goneIds` raises MessageNotFound, as for a message deleted
// since it was listed, and one in `unreadableIds` raises UnreadableMessage
// with kUnreadableText, as for a message past the decoding limits.
// renamedIds() answers from `newNames` and records the ids it was asked
// about in `renameRequests`.
// With `holdChanges` set, every change call waits at that gate once recorded.
class FakeMailProvider final : public MailProvider {
public:
    FakeMailProvider() { m_open.open(); }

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
    void record(const QString& remoteId, const QString& call);
    auto waitIfHeld() { return (holdChanges != nullptr ? holdChanges : &m_open)->wait(); }

    ManualGate m_open;
};

} // namespace ostrel::testing
