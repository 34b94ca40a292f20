#pragma once

#include "features/mail/data/graph/graph_api.h"
#include "features/mail/domain/mail_provider.h"

#include <memory>
#include <optional>

namespace ostrel {

// A Microsoft mailbox over Graph: sync through the inbox delta query, folders
// through message moves, answers through server-side answer drafts. The
// cursor holds "deltaLink". One object serves one request, so the cached
// deleted-items folder needs no locking.
class GraphProvider final : public MailProvider {
public:
    explicit GraphProvider(std::unique_ptr<GraphApi> api);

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
    QCoro::Task<SyncResult> deltaSync(std::optional<QString> deltaLink);
    QCoro::Task<QString> deletedItemsFolder();
    QCoro::Task<void> sendAnswer(QString answeredId, DraftMessage draft);
    QCoro::Task<void> fillAnswerDraft(QString draftId, DraftMessage draft);

    std::unique_ptr<GraphApi> m_api;
    std::optional<QString> m_deletedItemsFolder;
};

} // namespace ostrel
