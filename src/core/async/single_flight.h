#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

// An asynchronous value made once and shared, such as an object-graph entry
// whose making waits (the database key, read or created in the secure store).
// The first caller starts `make`; callers that come while it runs await that
// same run instead of starting a second one (two first callers of the key
// would otherwise each write a different key). A success is kept for good; a
// failure reaches every caller of that run, and the next call tries again.
template <typename T>
class SingleFlight {
public:
    explicit SingleFlight(std::function<QCoro::Task<T>()> make)
        : m_state(std::make_shared<State>())
    {
        m_state->make = std::move(make);
    }

    QCoro::Task<T> get() const { return getFrom(m_state); }

private:
    // One attempt at making the value, shared by the callers that wait for it.
    struct Run {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct State {
        std::function<QCoro::Task<T>()> make;
        std::optional<T> value;
        std::shared_ptr<Run> running;
    };

    // Suspends a caller until the attempt ends.
    struct RunEnd {
        Run* run;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { run->waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    // Holds the state by shared_ptr so that a run outlives the SingleFlight.
    // Each caller reads the outcome of its own attempt, so a caller that
    // starts the next attempt while waiters are still being resumed does not
    // change what they see.
    static QCoro::Task<T> getFrom(std::shared_ptr<State> state)
    {
        if (state->value) {
            // A copy: co_return of a non-const lvalue would move the kept value out.
            T kept = *state->value;
            co_return kept;
        }
        auto run = state->running;
        if (run) {
            co_await RunEnd{run.get()};
        } else {
            run = std::make_shared<Run>();
            state->running = run;
            try {
                auto making = state->make();
                run->value = co_await std::move(making);
                state->value = run->value;
            } catch (...) {
                run->error = std::current_exception();
            }
            state->running.reset();
            for (auto waiter : std::exchange(run->waiters, {})) {
                waiter.resume();
            }
        }
        if (!run->value) {
            std::rethrow_exception(run->error);
        }
        T kept = *run->value;
        co_return kept;
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
