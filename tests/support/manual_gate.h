#pragma once

#include <coroutine>
#include <vector>

namespace ostrel::testing {

// An awaitable that holds coroutines until the test opens it, to keep an
// operation "still running" for as long as a test needs.
class ManualGate {
public:
    auto wait()
    {
        struct Awaiter {
            ManualGate* gate;
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
            void await_resume() const noexcept { }
        };
        return Awaiter{this};
    }

    // Resumes every waiting coroutine, in the order they arrived.
    void open()
    {
        m_open = true;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    void close() { m_open = false; }
    bool hasWaiters() const { return !m_waiters.empty(); }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace ostrel::testing
