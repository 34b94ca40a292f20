#pragma once

#include "core/async/task_deadline_exceeded.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace ostrel {

namespace detail {

template <typename T>
struct Completion {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    // Cleared when the waiting side gives up, so a late resumption wakes nobody.
    QEventLoop* waiting = nullptr;
};

// Shares the state with the waiter: after a missed deadline the waiter's
// stack is gone, but this frame may still resume and must find live state.
template <typename T>
QCoro::Task<void> complete(QCoro::Task<T> task, std::shared_ptr<Completion<T>> completion)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            completion->value.emplace(true);
        } else {
            completion->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        completion->error = std::current_exception();
    }
    completion->done = true;
    if (completion->waiting != nullptr) {
        completion->waiting->quit();
    }
}

} // namespace detail

// Runs the current thread's event loop until `task` completes, then returns
// its value or rethrows its exception. For the edges that cannot co_await: a
// command-line tool's main, a test body. When the task has not finished
// after `deadline` it raises TaskDeadlineExceeded instead of waiting forever;
// the task is left running and its outcome, if it ever comes, is dropped.
// (QCoro::waitFor never returns when the task throws after suspending.)
template <typename T>
T runToCompletion(QCoro::Task<T> task, std::chrono::milliseconds deadline)
{
    auto completion = std::make_shared<detail::Completion<T>>();
    detail::complete(std::move(task), completion);
    if (!completion->done) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(deadline);
        completion->waiting = &loop;
        loop.exec();
        completion->waiting = nullptr;
    }
    if (!completion->done) {
        throw TaskDeadlineExceeded(deadline);
    }
    if (completion->error) {
        std::rethrow_exception(completion->error);
    }
    if constexpr (!std::is_void_v<T>) {
        // Done without an error means the value was set.
        return std::move(*completion->value); // NOLINT(bugprone-unchecked-optional-access)
    }
}

} // namespace ostrel
