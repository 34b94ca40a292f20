#pragma once

#include <QCoro/QCoroTask>

namespace ostrel::testing {

// Runs the event loop until the task completes and returns its result (or
// rethrows its exception).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace ostrel::testing
