#pragma once

#include "core/async/clock.h"
#include "core/async/observable_value.h"
#include "core/async/shared_run.h"
#include "core/async/task_scope.h"
#include "core/async/timer.h"
#include "core/notifications/notifications.h"
#include "features/mail/domain/account_backup.h"
#include "features/mail/domain/imap_config.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/mail_attachment.h"
#include "features/mail/domain/mail_connections.h"
#include "features/mail/domain/mail_message.h"
#include "features/mail/domain/operation_type.h"
#include "features/mail/domain/pending_operation.h"
#include "features/mail/domain/stored_body.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/domain/sync_scheduler.h"
#include "features/mail/presentation/engine/attachment_files.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/engine/message_store_source.h"
#include "features/mail/presentation/engine/send_outcome.h"
#include "features/mail/presentation/engine/send_report.h"
#include "features/screening/domain/sender_rule.h"
#include "features/screening/domain/sender_rule_publisher.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class OutboxFlusher;
class ServerChangeQueue;

// The centre of the mail engine. It publishes one immutable MailState after
// every change, restores accounts and the unified inbox from the store, runs
// the full sync of all accounts, connects IMAP accounts, carries the user's
// actions on messages (local change at once, the server change queued and
// replayed) and owns the way out (outbox with undo). What screens only read
// comes from MailQueries.
//
// Every wait goes through a TaskScope: after dispose() (or destruction) the
// controller's coroutines end with TaskScopeDisposed, which callers ignore.
class MailController {
public:
    static constexpr int kPageSize = 50;
    static constexpr std::chrono::seconds kUndoWindow{10};

    struct Dependencies {
        MessageStoreSource store;
        std::shared_ptr<MailConnections> connections;
        std::shared_ptr<Notifications> notifications;
        // Where saved attachments go: "attachments" under it, a folder per account.
        QString attachmentsBase;
        // The system clock and Qt timers when absent.
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerFactory> timers;
        // Accept and block decisions are shared through it while signed in; absent: never.
        std::shared_ptr<SenderRulePublisher> rulePublisher;
        // A connected account is backed up through it; absent: never.
        std::shared_ptr<AccountBackup> accountBackup;
    };

    explicit MailController(Dependencies dependencies);
    ~MailController();

    MailController(const MailController&) = delete;
    MailController& operator=(const MailController&) = delete;

    const ObservableValue<MailState>& state() const { return m_state; }

    // Stops the sync timer and the delayed sends; every coroutine of the
    // controller then ends at its next wait. Idempotent.
    void dispose();

    // Start-up, sync, connection, paging
    QCoro::Task<void> ensureRestored();
    // Joins the pass under way, if any, instead of starting a second one.
    QCoro::Task<void> sync();
    QCoro::Task<void> connectImap(ImapConfig config);
    // Signs in to a "gmail" or "microsoft" account through the browser, then
    // connects it like an IMAP account.
    QCoro::Task<void> signIn(QString providerType, SignInRequest* request);
    QCoro::Task<void> loadMore();

    // Actions on messages
    QCoro::Task<std::optional<StoredBody>> openMessage(StoredMessage message);
    QCoro::Task<void> setRead(StoredMessage message, bool read);
    QCoro::Task<void> markAllRead();
    QCoro::Task<void> toggleStar(StoredMessage message);
    QCoro::Task<void> archive(StoredMessage message);
    QCoro::Task<void> deleteMessage(StoredMessage message);
    QCoro::Task<void> reportSpam(StoredMessage message);
    QCoro::Task<void> restore(StoredMessage message, QString fromFolder);
    QCoro::Task<void> snooze(StoredMessage message, QDateTime until);
    QCoro::Task<void> unsnooze(StoredMessage message);
    QCoro::Task<void> wakeDueSnoozes();
    QCoro::Task<SenderRule> decide(StoredMessage message, bool accept, bool wholeDomain);
    QCoro::Task<void> undoDecision(StoredMessage message, SenderRule rule);
    // Downloads an attachment and judges whether it is a program or script.
    QCoro::Task<FetchedAttachment> fetchAttachment(StoredMessage message, MailAttachment attachment);
    // Writes an attachment that is no program or script where opened
    // attachments go; returns its path.
    QCoro::Task<QString> saveAttachmentToOpen(FetchedAttachment attachment);

    // Sending
    // False, and nothing saved, when the message is being sent or went out.
    QCoro::Task<bool> saveEditorDraft(LocalDraft draft);
    QCoro::Task<void> deleteEditorDraft(QString accountId, QString draftId);
    QCoro::Task<void> sendLater(LocalDraft draft);
    // Puts a held message ("not_sent" or "unconfirmed") back in the outbox,
    // to go at once: the user's Try again and Send anyway.
    QCoro::Task<void> sendAgain(LocalDraft draft);
    // False when it came too late: the message is being sent or went out.
    QCoro::Task<bool> cancelSend(QString accountId, QString draftId);
    QCoro::Task<SendOutcome> sendEditor(LocalDraft draft);
    QCoro::Task<void> flushOutbox();
    // Quitting ends every undo window: the messages still in theirs become
    // due and the outbox is flushed. What cannot go now stays queued, and the
    // next start sends it.
    QCoro::Task<void> sendWaitingNow();

    // Signatures, one HTML text per account; none means no signature.
    QCoro::Task<void> setSignature(QString accountId, std::optional<QString> signature);

    // How each queued message's attempt to go out ended.
    const SendReports& sendReports() const { return *m_sendReports; }

    // Server changes not replayed yet, oldest first.
    QList<PendingOperation> pendingOperations() const;
    bool isSyncScheduled() const { return m_scheduler && m_scheduler->isActive(); }

private:
    template <typename T>
    QCoro::Task<T> within(QCoro::Task<T> task) const
    {
        return m_scope.within(std::move(task));
    }
    void publish(MailState::Changes changes);
    QCoro::Task<std::shared_ptr<MessageStore>> store();
    QCoro::Task<std::shared_ptr<MailProvider>> providerFor(QString accountId);
    QCoro::Task<void> reloadAll(std::shared_ptr<MessageStore> store);
    QCoro::Task<void> syncPass();
    QCoro::Task<void> runSync(std::shared_ptr<MessageStore> store);
    // The one connection path: register, back up, schedule, sync; or
    // "Could not connect: …".
    QCoro::Task<void> connectWith(std::function<QCoro::Task<ConnectedAccount>()> connecting);
    QCoro::Task<void> holdInterruptedSends(std::shared_ptr<MessageStore> store, QStringList accounts);
    void ensureScheduler();
    QCoro::Task<void> timedSync();
    void removeFromList(const StoredMessage& message);

    // Makes the changes in the store together with the server changes that
    // replay them, shows the result, and replays each account's queue in the
    // background: no action waits for the network.
    QCoro::Task<void> change(QList<MessageChange> changes, QList<ServerChange> serverChanges);
    QCoro::Task<void> file(StoredMessage message, QString folder, OperationType type);
    void replayBehind(const QString& accountId);
    QCoro::Task<void> drain(QString accountId);
    void pushRule(const QString& accountId, const SenderRule& rule);
    // Flushes the outbox when the queued message due first falls due; an
    // earlier time than the one already set wins.
    void flushOutboxAt(const QDateTime& due);

    Dependencies m_deps;
    TaskScope m_scope;
    ObservableValue<MailState> m_state;
    std::shared_ptr<ServerChangeQueue> m_changes;
    std::shared_ptr<OutboxFlusher> m_outbox;
    std::unique_ptr<SyncScheduler> m_scheduler;
    SharedRun m_syncRun;
    std::shared_ptr<SendReports> m_sendReports = std::make_shared<SendReports>();
    Timer* m_outboxTimer = nullptr;
    std::optional<QDateTime> m_outboxDue;
    bool m_restored = false;
    int m_page = 1;
};

} // namespace ostrel
