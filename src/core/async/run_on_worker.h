#pragma once

#include "core/async/outcome.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

namespace ostrel {

// Runs a blocking call on Qt's worker pool and resumes the awaiting coroutine
// on its own thread with the result. An exception thrown by the call is
// rethrown at the co_await as it was thrown (QtConcurrent alone would wrap it
// in QUnhandledException).
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOnWorker(Fn fn)
{
    using Result = std::invoke_result_t<Fn>;
    // The future is made in a statement of its own: g++ 12 destroys a lambda
    // created inside a co_await operand twice, and the second destruction
    // hits what its captures own (a shared_ptr lost a reference too many).
    // For the same reason callers write `auto task = runOnWorker([…] {…});`
    // and then `co_await std::move(task);`.
    auto future = QtConcurrent::run([call = std::move(fn)]() mutable { return Outcome<Result>::capture(call); });
    auto outcome = co_await future;
    co_return outcome.take();
}

} // namespace ostrel
