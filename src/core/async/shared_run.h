#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel {

// Work that runs at most once at a time, such as a sync pass: a caller that
// comes while it runs awaits the run under way instead of starting a second
// one; a call after that run ended starts a new run. A run's failure reaches
// every caller of that run.
class SharedRun {
public:
    explicit SharedRun(std::function<QCoro::Task<void>()> work)
        : m_state(std::make_shared<State>())
    {
        m_state->work = std::move(work);
    }

    QCoro::Task<void> run() const { return runIn(m_state); }
    bool isRunning() const { return m_state->running != nullptr; }

private:
    struct Run {
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct State {
        std::function<QCoro::Task<void>()> work;
        std::shared_ptr<Run> running;
    };

    // Suspends a caller until the run ends.
    struct RunEnd {
        Run* run;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { run->waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    // Holds the state by shared_ptr so that a run outlives the SharedRun.
    static QCoro::Task<void> runIn(std::shared_ptr<State> state)
    {
        auto run = state->running;
        if (run) {
            co_await RunEnd{run.get()};
        } else {
            run = std::make_shared<Run>();
            state->running = run;
            try {
                auto working = state->work();
                co_await std::move(working);
            } catch (...) {
                run->error = std::current_exception();
            }
            state->running.reset();
            for (auto waiter : std::exchange(run->waiters, {})) {
                waiter.resume();
            }
        }
        if (run->error) {
            std::rethrow_exception(run->error);
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
