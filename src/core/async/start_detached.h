#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace ostrel {

using FailureHandler = std::function<void(std::exception_ptr)>;

namespace detail {

template <typename T>
QCoro::Task<void> finishDetached(QPointer<QObject> context, QCoro::Task<T> task, FailureHandler onFailure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (context && onFailure) {
            onFailure(std::current_exception());
        }
    }
}

} // namespace detail

// Starts work that nobody waits for. The task runs to its end even if the
// caller returns; its failure reaches onFailure only while `context` is still
// alive and is dropped otherwise (background work such as rule pushes and
// draft saves on close ignores its failures). The task itself must check a
// QPointer after every co_await before touching objects that may have died.
template <typename T>
void startDetached(QObject* context, QCoro::Task<T> task, FailureHandler onFailure = {})
{
    // Dropping the wrapper task does not cancel it: QCoro keeps a running
    // coroutine alive until it completes.
    detail::finishDetached(QPointer<QObject>(context), std::move(task), std::move(onFailure));
}

} // namespace ostrel
