#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace ostrel::testing {

namespace detail {

template <typename T>
struct Settled {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, Settled<T>* settled, QEventLoop* loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            settled->value.emplace(true);
        } else {
            settled->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->done = true;
    loop->quit();
}

} // namespace detail

// Runs the event loop until the task completes and returns its result, or
// rethrows its exception. (QCoro::waitFor never returns when the task throws
// after its first suspension.)
template <typename T>
T await(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    detail::Settled<T> settled;
    detail::settle(std::move(task), &settled, &loop);
    if (!settled.done) {
        loop.exec();
    }
    if (settled.error) {
        std::rethrow_exception(settled.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*settled.value);
    }
}

} // namespace ostrel::testing
