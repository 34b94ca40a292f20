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
    auto outcome = co_await QtConcurrent::run([call = std::move(fn)]() mutable {
        return Outcome<Result>::capture(call);
    });
    co_return outcome.take();
}

} // namespace ostrel
