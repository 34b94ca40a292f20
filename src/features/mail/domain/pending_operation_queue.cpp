#include "features/mail/domain/pending_operation_queue.h"

#include <algorithm>

namespace ostrel {

PendingOperationQueue::PendingOperationQueue()
    : PendingOperationQueue(std::make_shared<SystemClock>())
{
}

PendingOperationQueue::PendingOperationQueue(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{
}

PendingOperation PendingOperationQueue::enqueue(OperationType type, QVariantMap payload, QString target)
{
    // Only the target's last pending operation can stand for the new one:
    // an earlier one of the same type would be followed on the server by
    // whatever came after it (delete, restore, delete would end restored).
    const auto last = std::find_if(m_pending.crbegin(), m_pending.crend(),
                                   [&](const PendingOperation& operation) { return operation.target == target; });
    if (last != m_pending.crend() && last->type == type) {
        return *last;
    }
    const auto opposite = oppositeOf(type);
    m_pending.removeIf([&](const PendingOperation& operation) {
        return operation.target == target && (operation.type == type || operation.type == opposite);
    });

    // The counter keeps ids apart when two operations share a microsecond.
    auto id = QStringLiteral("op-%1-%2").arg(m_clock->microsecondsSinceEpoch()).arg(m_counter);
    ++m_counter;
    PendingOperation operation{
        .id = std::move(id), .type = type, .target = std::move(target), .payload = std::move(payload), .attempts = 0};
    m_pending.append(operation);
    return operation;
}

void PendingOperationQueue::complete(const QString& id)
{
    m_pending.removeIf([&](const PendingOperation& operation) { return operation.id == id; });
}

void PendingOperationQueue::restore(const QList<PendingOperation>& operations)
{
    for (const auto& operation : operations) {
        const bool known = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                       [&](const PendingOperation& kept) { return kept.id == operation.id; });
        if (!known) {
            m_pending.append(operation);
        }
    }
}

void PendingOperationQueue::recordFailure(const QString& id)
{
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const PendingOperation& operation) { return operation.id == id; });
    if (found == m_pending.end()) {
        return;
    }
    ++found->attempts;
    if (found->attempts >= kMaxAttempts) {
        m_failed.append(*found);
        m_pending.erase(found);
    }
}

} // namespace ostrel
