#include "features/mail/presentation/engine/server_change_queue.h"

#include "features/mail/domain/op_executor.h"

namespace ostrel {

ServerChangeQueue::ServerChangeQueue(MessageStoreSource store, std::shared_ptr<const Clock> clock)
    : m_state(std::make_shared<State>(State{.store = std::move(store), .queue = PendingOperationQueue(std::move(clock))}))
{
    std::weak_ptr<State> weak = m_state;
    m_state->loaded = std::make_unique<SingleFlight<bool>>([weak] { return load(weak.lock()); });
}

QCoro::Task<void> ServerChangeQueue::ensureLoaded()
{
    auto loading = m_state->loaded->get();
    co_await std::move(loading);
}

QCoro::Task<void> ServerChangeQueue::record(QList<MessageChange> changes, QList<ServerChange> serverChanges)
{
    return recordIn(m_state, std::move(changes), std::move(serverChanges));
}

QCoro::Task<void> ServerChangeQueue::drain(QString accountId, std::shared_ptr<MailProvider> provider)
{
    return drainIn(m_state, std::move(accountId), std::move(provider));
}

QCoro::Task<bool> ServerChangeQueue::load(std::shared_ptr<State> state)
{
    auto store = co_await state->store();
    const auto kept = co_await store->pendingOperations();
    state->queue.restore(kept);
    for (const auto& operation : kept) {
        state->stored.insert(operation.id, operation);
    }
    co_return true;
}

QCoro::Task<void> ServerChangeQueue::recordIn(std::shared_ptr<State> state, QList<MessageChange> changes,
                                              QList<ServerChange> serverChanges)
{
    co_await state->loaded->get();
    auto turn = co_await state->writing.lock();
    const auto before = state->queue;
    for (auto& change : serverChanges) {
        state->queue.enqueue(change.type, std::move(change.payload), std::move(change.target));
    }
    try {
        co_await writeBack(state, std::move(changes));
    } catch (...) {
        // Nothing was stored: the queue forgets these changes too, so it
        // never replays a change the local copy does not show.
        state->queue = before;
        throw;
    }
}

QCoro::Task<void> ServerChangeQueue::drainIn(std::shared_ptr<State> state, QString accountId,
                                             std::shared_ptr<MailProvider> provider)
{
    co_await state->loaded->get();
    auto& turns = state->drains[accountId];
    if (!turns) {
        turns = std::make_shared<AsyncMutex>();
    }
    auto accountTurns = turns;
    auto turn = co_await accountTurns->lock();
    OpExecutor executor(state->queue, *provider);
    OpExecutor::Filter ofAccount = [accountId](const PendingOperation& operation) {
        return operation.payload.value(payload_keys::account).toString() == accountId;
    };
    co_await executor.drain(std::move(ofAccount));
    auto writeTurn = co_await state->writing.lock();
    co_await writeBack(state, {});
}

QCoro::Task<void> ServerChangeQueue::writeBack(std::shared_ptr<State> state, QList<MessageChange> changes)
{
    PendingOperationsWrite write;
    // Given up on since the last write: kept with their status, never read again.
    const auto failed = state->queue.failed();
    write.failed = failed.mid(state->storedFailures);

    QSet<QString> kept;
    for (const auto& operation : write.failed) {
        kept.insert(operation.id);
    }

    const auto pending = state->queue.pending();
    for (const auto& operation : pending) {
        kept.insert(operation.id);
        // New, or with another attempt counted.
        const auto known = state->stored.constFind(operation.id);
        if (known == state->stored.constEnd() || *known != operation) {
            write.pending.append(operation);
        }
    }
    // Completed or folded away.
    for (auto it = state->stored.cbegin(); it != state->stored.cend(); ++it) {
        if (!kept.contains(it.key())) {
            write.removed.append(it.key());
        }
    }
    if (write.isEmpty() && changes.isEmpty()) {
        co_return;
    }

    auto store = co_await state->store();
    co_await store->writeChanges(std::move(changes), write);

    state->storedFailures = failed.size();
    for (const auto& operation : write.failed) {
        state->stored.remove(operation.id);
    }
    for (const auto& id : write.removed) {
        state->stored.remove(id);
    }
    for (const auto& operation : write.pending) {
        state->stored.insert(operation.id, operation);
    }
}

} // namespace ostrel
