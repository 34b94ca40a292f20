#pragma once

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace ostrel {

// Lets coroutines on the one event-loop thread take turns at a piece of work
// that waits in between (an outbox flush, the drain of one account's queue):
// `co_await mutex.lock()` suspends until the previous holder's Lock is gone.
// Turns are granted in arrival order. The state is shared with the Locks, so a
// holder may outlive the mutex; waiters left when the mutex dies never resume.
class AsyncMutex {
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    class Lock {
    public:
        Lock() = default;
        explicit Lock(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        Lock(Lock&& other) noexcept
            : m_state(std::exchange(other.m_state, nullptr))
        {
        }
        Lock& operator=(Lock&& other) noexcept
        {
            if (this != &other) {
                release();
                m_state = std::exchange(other.m_state, nullptr);
            }
            return *this;
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock() { release(); }

    private:
        // The turn passes straight to the next waiter, which runs up to its
        // own next wait before this returns.
        void release()
        {
            auto state = std::exchange(m_state, nullptr);
            if (!state) {
                return;
            }
            if (state->waiters.empty()) {
                state->locked = false;
                return;
            }
            auto next = state->waiters.front();
            state->waiters.pop_front();
            next.resume();
        }

        std::shared_ptr<State> m_state;
    };

    auto lock()
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready()
            {
                if (state->locked) {
                    return false;
                }
                state->locked = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
            Lock await_resume() { return Lock(state); }
        };
        return Awaiter{m_state};
    }

    bool isLocked() const { return m_state->locked; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ostrel
