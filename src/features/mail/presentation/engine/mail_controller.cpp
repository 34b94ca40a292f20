// MailController: restoring, reloading, the full sync, connecting.

#include "features/mail/presentation/engine/mail_controller.h"

#include "core/async/qt_timer.h"
#include "core/async/rethrow_if_disposed.h"
#include "core/errors/error_text.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/domain/message_order.h"
#include "features/mail/domain/sync_service.h"
#include "features/mail/presentation/engine/account_provider.h"
#include "features/mail/presentation/engine/outbox_flusher.h"
#include "features/mail/presentation/engine/server_change_queue.h"
#include "features/screening/domain/screening_engine.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace ostrel {
namespace {

QString newMailText(int count)
{
    return count == 1 ? QStringLiteral("One new message.") : QStringLiteral("%1 new messages.").arg(count);
}

// One account's pass; answers the stored messages it renamed, old id to new.
QCoro::Task<QHash<QString, QString>> syncOneAccount(std::shared_ptr<MessageStore> store,
                                                    std::shared_ptr<MailConnections> connections, QString accountId)
{
    auto provider = co_await providerForAccount(store, connections, accountId);
    const ScreeningEngine engine;
    SyncService service(*store, *provider, engine);
    co_return co_await service.syncAccount(accountId);
}

} // namespace

MailController::MailController(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_syncRun([this] { return syncPass(); })
{
    if (!m_deps.clock) {
        m_deps.clock = std::make_shared<SystemClock>();
    }
    if (!m_deps.timers) {
        m_deps.timers = std::make_shared<QtTimerFactory>();
    }
    m_changes = std::make_shared<ServerChangeQueue>(m_deps.store, m_deps.clock);
    m_outbox = std::make_shared<OutboxFlusher>(m_deps.connections, m_deps.clock, m_sendReports);
}

MailController::~MailController()
{
    dispose();
}

void MailController::dispose()
{
    m_scope.dispose();
    m_outbox->stop();
    if (m_scheduler) {
        m_scheduler->stop();
    }
}

QList<PendingOperation> MailController::pendingOperations() const
{
    return m_changes->pending();
}

void MailController::publish(MailState::Changes changes)
{
    m_state.publish(m_state.value().with(std::move(changes)));
}

QCoro::Task<std::shared_ptr<MessageStore>> MailController::store()
{
    return within(m_deps.store());
}

QCoro::Task<std::shared_ptr<MailProvider>> MailController::providerFor(QString accountId)
{
    auto store = co_await this->store();
    co_return co_await within(providerForAccount(store, m_deps.connections, std::move(accountId)));
}

QCoro::Task<void> MailController::ensureRestored()
{
    if (m_restored) {
        co_return;
    }
    // Set before the first wait: callers that come meanwhile return at once.
    m_restored = true;
    auto store = co_await this->store();
    const auto ids = co_await within(store->accountIds());
    if (ids.isEmpty()) {
        co_return;
    }
    publish({.accounts = ids});
    co_await holdInterruptedSends(store, ids);
    co_await reloadAll(store);
    // Changes made before the program last ended go out now, not only after
    // the next action or sync.
    for (const auto& account : ids) {
        replayBehind(account);
    }
    // So do messages that were due when it ended; the flush sets the timer
    // for those still in their undo window.
    m_scope.start(flushOutbox());
    ensureScheduler();
}

QCoro::Task<void> MailController::holdInterruptedSends(std::shared_ptr<MessageStore> store, QStringList accounts)
{
    // A draft still marked "sending" at start-up was being handed to the
    // server when the program ended: whether it went out is unknown.
    for (const auto& account : accounts) {
        const auto sending = co_await within(store->draftsFor(account, draft_statuses::sending));
        for (const auto& draft : sending) {
            if (!m_outbox->isInFlight(draft.id)) {
                co_await within(store->saveDraft(draft.withStatus(draft_statuses::unconfirmed, m_deps.clock->now())));
            }
        }
    }
}

QCoro::Task<void> MailController::reloadAll(std::shared_ptr<MessageStore> store)
{
    const int limit = m_page * kPageSize;
    const auto accounts = m_state.value().accounts;
    QList<StoredMessage> messages;
    bool more = false;
    int unread = 0;
    for (const auto& account : accounts) {
        const auto page = co_await within(store->messagesFor(account, limit));
        more = more || page.size() >= limit;
        messages.append(page);
        const auto unreadIds = co_await within(store->unreadInboxIds(account));
        unread += int(unreadIds.size());
    }
    sortNewestFirst(messages);
    publish({.messages = messages, .hasMore = more, .unreadCount = unread});
}

QCoro::Task<void> MailController::loadMore()
{
    ++m_page;
    auto store = co_await this->store();
    co_await reloadAll(store);
}

QCoro::Task<void> MailController::sync()
{
    co_await within(m_syncRun.run());
}

QCoro::Task<void> MailController::syncPass()
{
    if (m_state.value().accounts.isEmpty()) {
        co_return;
    }
    publish({.syncing = true, .newArrivals = 0});
    std::exception_ptr escaped;
    try {
        auto store = co_await this->store();
        co_await runSync(store);
    } catch (...) {
        rethrowIfDisposed();
        escaped = std::current_exception();
    }
    if (escaped) {
        // Never leave the spinner on after a failure outside the account passes.
        publish({.syncing = false, .error = QStringLiteral("Sync failed: ") + errorText(escaped)});
        std::rethrow_exception(escaped);
    }
}

QCoro::Task<void> MailController::runSync(std::shared_ptr<MessageStore> store)
{
    co_await wakeDueSnoozes();

    QSet<QString> shownBefore;
    for (const auto& message : m_state.value().messages) {
        if (message.screeningState == screening_states::accepted) {
            shownBefore.insert(message.key());
        }
    }

    std::optional<QString> firstFailure;
    const auto accounts = m_state.value().accounts;
    for (const auto& account : accounts) {
        try {
            const auto renamed = co_await within(syncOneAccount(store, m_deps.connections, account));
            // A message the provider renamed (Graph's one-time move to
            // immutable ids) was shown before under its old id: not new mail.
            for (auto it = renamed.cbegin(); it != renamed.cend(); ++it) {
                if (shownBefore.contains(messageKey(account, it.key()))) {
                    shownBefore.insert(messageKey(account, it.value()));
                }
            }
        } catch (...) {
            rethrowIfDisposed();
            if (!firstFailure) {
                firstFailure = QStringLiteral("Sync failed for %1: %2").arg(account, errorText(std::current_exception()));
            }
        }
    }

    // The pass reached the servers (or found them away): what the user
    // changed meanwhile follows, then what waits in the outbox.
    for (const auto& account : accounts) {
        co_await drain(account);
    }
    co_await flushOutbox();
    co_await reloadAll(store);

    const auto& messages = m_state.value().messages;
    const int arrivals = int(std::count_if(messages.cbegin(), messages.cend(), [&](const StoredMessage& message) {
        return message.screeningState == screening_states::accepted && !shownBefore.contains(message.key());
    }));
    publish({.syncing = false, .error = firstFailure, .newArrivals = arrivals});
    if (arrivals > 0 && m_deps.notifications) {
        m_scope.start(m_deps.notifications->showNewMail(newMailText(arrivals)));
    }
}

QCoro::Task<void> MailController::connectImap(ImapConfig config)
{
    // A local: g++ 12 mishandles temporaries inside a co_await operand.
    std::function<QCoro::Task<ConnectedAccount>()> connecting = [this, config] {
        return m_deps.connections->connectImap(config);
    };
    co_await connectWith(std::move(connecting));
}

QCoro::Task<void> MailController::signIn(QString providerType, SignInRequest* request)
{
    const QPointer<SignInRequest> asked(request);
    std::function<QCoro::Task<ConnectedAccount>()> connecting = [this, providerType, request] {
        return m_deps.connections->signIn(providerType, request);
    };
    co_await connectWith(std::move(connecting));
    if (asked && asked->isCancelled()) {
        // The user stopped it: nothing failed, so nothing to say.
        publish({});
    }
}

QCoro::Task<void> MailController::connectWith(std::function<QCoro::Task<ConnectedAccount>()> connecting)
{
    publish({.syncing = true});
    std::exception_ptr failure;
    try {
        const auto account = co_await within(connecting());
        auto store = co_await this->store();
        co_await within(store->registerAccount(account.email, account.providerType));
        if (!m_state.value().accounts.contains(account.email)) {
            publish({.accounts = m_state.value().accounts + QStringList{account.email}});
        }
        if (m_deps.accountBackup) {
            m_scope.start(m_deps.accountBackup->backupAccount(account.email, account.providerType));
        }
        ensureScheduler();
        // A pass already under way read the accounts before this one came.
        const bool passUnderWay = m_syncRun.isRunning();
        co_await sync();
        if (passUnderWay) {
            co_await sync();
        }
    } catch (...) {
        rethrowIfDisposed();
        failure = std::current_exception();
    }
    if (failure) {
        publish({.syncing = false, .error = QStringLiteral("Could not connect: ") + errorText(failure)});
    }
}

void MailController::ensureScheduler()
{
    if (m_state.value().accounts.isEmpty() || isSyncScheduled()) {
        return;
    }
    m_scheduler = std::make_unique<SyncScheduler>([this] { return timedSync(); }, m_deps.timers);
    m_scheduler->start();
}

QCoro::Task<void> MailController::timedSync()
{
    // A manual sync or a connection is running: this tick is dropped too.
    if (m_state.value().syncing) {
        co_return;
    }
    co_await sync();
}

} // namespace ostrel
