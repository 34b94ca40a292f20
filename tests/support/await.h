#pragma once

#include "core/async/run_to_completion.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace ostrel::testing {

// Long enough for the slowest awaited step of any suite (a real server's
// 20-second read limit), short enough that a coroutine that never resumes
// fails its test instead of running into ctest's time limit.
inline constexpr std::chrono::seconds kAwaitDeadline{30};

// Runs the event loop until the task completes and returns its result, or
// rethrows its exception; TaskDeadlineExceeded when it does not complete.
template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds deadline = kAwaitDeadline)
{
    return runToCompletion(std::move(task), deadline);
}

} // namespace ostrel::testing
