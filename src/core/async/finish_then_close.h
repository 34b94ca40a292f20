#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>

namespace ostrel {

// Awaits `work` (already started on what `owner` points to), then awaits
// `owner->close()`, also when the work failed. The work's own failure is
// raised unchanged; closing must not fail, and if it does anyway after a
// failed work, the work's failure is the one that counts. `owner` is a
// pointer-like (std::unique_ptr, std::shared_ptr) this frame keeps alive
// until the connection is closed.
template <typename T, typename Owner>
QCoro::Task<T> finishThenClose(Owner owner, QCoro::Task<T> work)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            co_await owner->close();
            co_return;
        } else {
            auto result = co_await std::move(work);
            co_await owner->close();
            co_return result;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await owner->close();
    } catch (...) { // NOLINT(bugprone-empty-catch): the work's failure is the one that counts
    }
    std::rethrow_exception(failure);
}

} // namespace ostrel
