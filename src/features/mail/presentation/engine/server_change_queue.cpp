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

QCoro::Task<PendingOperation> ServerChangeQueue::enqueue(OperationType type, QVariantMap payload, QString target)
{
    return enqueueIn(m_state, type, std::move(payload), std::move(target));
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

QCoro::Task<PendingOperation> ServerChangeQueue::enqueueIn(std::shared_ptr<State> state, OperationType type,
                                                           QVariantMap payload, QString target)
{
    co_await state->loaded->get();
    auto operation = state->queue.enqueue(type, std::move(payload), std::move(target));
    co_await writeBack(state);
    co_return operation;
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
    co_await writeBack(state);
}

QCoro::Task<void> ServerChangeQueue::writeBack(std::shared_ptr<State> state)
{
    auto turn = co_await state->writing.lock();
    auto store = co_await state->store();

    // Given up on since the last write: kept with their status, never read again.
    const auto failed = state->queue.failed();
    for (auto index = state->storedFailures; index < failed.size(); ++index) {
        co_await store->savePendingOperation(failed.at(index), operation_statuses::failed);
        state->stored.remove(failed.at(index).id);
        state->storedFailures = index + 1;
    }

    // Completed or folded away.
    const auto pending = state->queue.pending();
    QSet<QString> pendingIds;
    for (const auto& operation : pending) {
        pendingIds.insert(operation.id);
    }
    const auto storedIds = state->stored.keys();
    for (const auto& id : storedIds) {
        if (!pendingIds.contains(id)) {
            co_await store->deletePendingOperation(id);
            state->stored.remove(id);
        }
    }

    // New, or with another attempt counted.
    for (const auto& operation : pending) {
        const auto known = state->stored.constFind(operation.id);
        if (known == state->stored.constEnd() || *known != operation) {
            co_await store->savePendingOperation(operation, operation_statuses::pending);
            state->stored.insert(operation.id, operation);
        }
    }
}

} // namespace ostrel
