#pragma once

#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/mail_message.h"
#include "features/mail/domain/sync_result.h"

#include <QByteArray>
#include <QHash>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// The one way the engine talks to a remote mailbox. Every operation raises on
// failure; an expired sync position comes back as a SyncResult with `reset`.
// Providers are short-lived: one is made per piece of server work.
class MailProvider {
public:
    virtual ~MailProvider() = default;

    virtual QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) = 0;
    // After a SyncResult with `storedIdsRenamed`: the current ids of messages
    // stored under the ids the provider used before (old id → new id); ids
    // it cannot translate are left out. A provider whose ids never change
    // keeps this default.
    virtual QCoro::Task<QHash<QString, QString>> renamedIds(QStringList /*storedIds*/) { co_return {}; }
    virtual QCoro::Task<MailMessage> fetchMessage(QString remoteId) = 0;
    virtual QCoro::Task<QByteArray> downloadAttachment(QString messageRemoteId, QString attachmentId) = 0;
    virtual QCoro::Task<void> setStarred(QString remoteId, bool starred) = 0;
    virtual QCoro::Task<void> markRead(QString remoteId, bool read) = 0;
    // "ARCHIVE" and "TRASH" are the engine's folders; other names are the
    // backend's own folder or label.
    virtual QCoro::Task<void> move(QString remoteId, QString folder) = 0;
    // Moves to the trash ("delete" is reserved in C++).
    virtual QCoro::Task<void> deleteMessage(QString remoteId) = 0;
    virtual QCoro::Task<void> markSpam(QString remoteId) = 0;
    virtual QCoro::Task<void> restoreToInbox(QString remoteId, QString fromFolder,
                                             std::optional<QString> rfcMessageId) = 0;
    virtual QCoro::Task<void> send(DraftMessage draft) = 0;
};

} // namespace ostrel
