#pragma once

#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/pending_operation_queue.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrel {

// Replays queued operations of one account through that account's provider.
// Made for one drain; the queue and the provider must outlive it.
class OpExecutor {
public:
    using Filter = std::function<bool(const PendingOperation&)>;

    OpExecutor(PendingOperationQueue& queue, MailProvider& provider);

    // Replays the operations pending now that the filter accepts, one after
    // the other. Never fails: each failure is counted on its operation.
    QCoro::Task<void> drain(Filter filter);

private:
    QCoro::Task<void> apply(PendingOperation operation);

    PendingOperationQueue& m_queue;
    MailProvider& m_provider;
};

} // namespace ostrel
