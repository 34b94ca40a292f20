#pragma once

#include "core/async/clock.h"
#include "features/mail/domain/pending_operation.h"

#include <QList>

#include <memory>

namespace ostrel {

// The server changes not sent yet, oldest first, kept in memory for the run.
// Pairs that cancel each other fold away; an operation is given up on after
// its fifth failed attempt.
class PendingOperationQueue {
public:
    static constexpr int kMaxAttempts = 5;

    PendingOperationQueue();
    explicit PendingOperationQueue(std::shared_ptr<const Clock> clock);

    // The queued operation for that type and target: the target's last
    // pending operation when it has that type (unchanged; the new payload is
    // dropped), otherwise a new one appended after dropping the target's
    // earlier operations of that type and of its opposite.
    PendingOperation enqueue(OperationType type, QVariantMap payload, QString target);
    QList<PendingOperation> pending() const { return m_pending; }
    // Given up on, in the order they failed; never replayed.
    QList<PendingOperation> failed() const { return m_failed; }

    // Both do nothing when no pending operation has the id (it may have been
    // cancelled while it was being replayed).
    void complete(const QString& id);
    // Puts back operations kept from an earlier run, ids and attempts as they
    // were; ids already pending are left alone.
    void restore(const QList<PendingOperation>& operations);
    void recordFailure(const QString& id);

private:
    std::shared_ptr<const Clock> m_clock;
    QList<PendingOperation> m_pending;
    QList<PendingOperation> m_failed;
    qint64 m_counter = 0;
};

} // namespace ostrel
