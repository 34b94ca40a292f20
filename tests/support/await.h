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
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, Settled<T>* state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

} // namespace detail

// Runs the event loop until the task completes and returns its result (or
// rethrows its exception). QCoro::waitFor is not used: in QCoro 0.8 a task
// that throws leaves its event loop running for ever.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    detail::Settled<T> state;
    auto runner = detail::settle(std::move(task), &state);
    if (!state.done) {
        state.loop.exec();
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state.value);
    }
}

} // namespace ostrel::testing
