#pragma once

#include "core/async/outcome.h"
#include "core/async/worker_pool.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <type_traits>

namespace ostrel {

namespace detail {

// On `pool`, kept alive until the call is done, or on Qt's global pool.
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOnPool(std::shared_ptr<WorkerPool> pool, Fn fn)
{
    using Result = std::invoke_result_t<Fn>;
    QThreadPool* threads = pool ? pool->threads() : QThreadPool::globalInstance();
    // The future is made in a statement of its own: g++ 12 destroys a lambda
    // created inside a co_await operand twice, and the second destruction
    // hits what its captures own (a shared_ptr lost a reference too many).
    // For the same reason callers write `auto task = runOnWorker([…] {…});`
    // and then `co_await std::move(task);`.
    auto future =
        QtConcurrent::run(threads, [call = std::move(fn)]() mutable { return Outcome<Result>::capture(call); });
    auto outcome = co_await future;
    co_return outcome.take();
}

} // namespace detail

// Runs a blocking call on Qt's global worker pool and resumes the awaiting
// coroutine on its own thread with the result. An exception thrown by the
// call is rethrown at the co_await as it was thrown (QtConcurrent alone would
// wrap it in QUnhandledException). For short calls only: the global pool has
// a thread per core.
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOnWorker(Fn fn)
{
    return detail::runOnPool(nullptr, std::move(fn));
}

// The same on `pool`, for calls that may block on a server for long.
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runOnWorker(std::shared_ptr<WorkerPool> pool, Fn fn)
{
    return detail::runOnPool(std::move(pool), std::move(fn));
}

} // namespace ostrel
