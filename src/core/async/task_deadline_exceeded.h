#pragma once

#include "core/errors/ostrel_exception.h"

#include <chrono>

namespace ostrel {

// A task run to completion did not finish in time: the coroutine it waits on
// never resumed (a lost signal, a deleted reply, a server that stopped
// answering without a read limit).
class TaskDeadlineExceeded final : public OstrelException {
public:
    explicit TaskDeadlineExceeded(std::chrono::milliseconds deadline)
        : OstrelException(QStringLiteral("TaskDeadlineExceeded: the task did not finish within %1 ms.")
                              .arg(deadline.count()))
    {
    }
};

} // namespace ostrel
