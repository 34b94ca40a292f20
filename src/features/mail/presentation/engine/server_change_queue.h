#pragma once

#include "core/async/async_mutex.h"
#include "core/async/single_flight.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/pending_operation_queue.h"
#include "features/mail/presentation/engine/message_store_source.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <memory>

namespace ostrel {

// The server changes the user made that the server has not received yet: the
// in-memory queue with its folding and retry rules, mirrored into the store
// so that changes made offline still reach the server after a restart.
// Drains of one account take turns, so an operation is never replayed twice
// at the same time; drains of different accounts run side by side.
class ServerChangeQueue {
public:
    ServerChangeQueue(MessageStoreSource store, std::shared_ptr<const Clock> clock);

    // Makes the user's changes to the stored messages and queues the server
    // changes that replay them (each folded as the queue's rules say), both
    // in one store transaction. When the store fails, neither is made.
    QCoro::Task<void> record(QList<MessageChange> changes, QList<ServerChange> serverChanges);

    // Replays the account's queued changes through the provider, then stores
    // the queue. Replay failures are counted on their operations, not raised;
    // a store failure is.
    QCoro::Task<void> drain(QString accountId, std::shared_ptr<MailProvider> provider);

    // Reads the changes kept from an earlier run, once; a failed read is
    // tried again by the next call.
    QCoro::Task<void> ensureLoaded();

    QList<PendingOperation> pending() const { return m_state->queue.pending(); }
    QList<PendingOperation> failed() const { return m_state->queue.failed(); }

private:
    struct State {
        MessageStoreSource store;
        PendingOperationQueue queue;
        std::unique_ptr<SingleFlight<bool>> loaded;
        // What the store holds now, by id, so that writing it back writes
        // only what changed. Writes take turns so they land in queue order.
        QHash<QString, PendingOperation> stored;
        qsizetype storedFailures = 0;
        AsyncMutex writing;
        QHash<QString, std::shared_ptr<AsyncMutex>> drains;
    };

    static QCoro::Task<bool> load(std::shared_ptr<State> state);
    // Writes what changed in the queue since the last write, with `changes`.
    // The caller holds `writing`.
    static QCoro::Task<void> writeBack(std::shared_ptr<State> state, QList<MessageChange> changes);
    static QCoro::Task<void> recordIn(std::shared_ptr<State> state, QList<MessageChange> changes,
                                      QList<ServerChange> serverChanges);
    static QCoro::Task<void> drainIn(std::shared_ptr<State> state, QString accountId,
                                     std::shared_ptr<MailProvider> provider);

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
