#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace ostrel {

// The result of work run on another thread: its value, or the exception it
// raised, carried back unchanged so the awaiting coroutine can rethrow it.
template <typename T>
class Outcome {
public:
    template <typename Fn>
    static Outcome capture(Fn&& fn) noexcept
    {
        Outcome outcome;
        try {
            outcome.m_value.emplace(std::forward<Fn>(fn)());
        } catch (...) {
            outcome.m_error = std::current_exception();
        }
        return outcome;
    }

    // Returns the value or rethrows the captured exception.
    T take()
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <>
class Outcome<void> {
public:
    template <typename Fn>
    static Outcome capture(Fn&& fn) noexcept
    {
        Outcome outcome;
        try {
            std::forward<Fn>(fn)();
        } catch (...) {
            outcome.m_error = std::current_exception();
        }
        return outcome;
    }

    void take()
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    std::exception_ptr m_error;
};

} // namespace ostrel
