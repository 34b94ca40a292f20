#pragma once

#include "core/async/start_detached.h"
#include "core/async/task_scope_disposed.h"
#include "core/async/timer.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <vector>

namespace ostrel {

// The lifetime of a long-lived owner's coroutines (a controller's). Work the
// owner awaits goes through `within`, so a coroutine that resumes after
// `dispose()` ends with TaskScopeDisposed instead of touching the dead owner;
// work nobody awaits goes through `start`; timers made through the scope stop
// on `dispose()`. The owner disposes its scope first thing in its destructor.
//
// The check after a resumption reads only a shared flag the awaiting frame
// holds, never the owner, so it is safe after the owner is gone.
class TaskScope {
public:
    TaskScope();
    ~TaskScope();

    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // Awaits `task`, then ends the awaiting coroutine with TaskScopeDisposed
    // when the scope was disposed meanwhile, whether the task succeeded or
    // failed: a failure that arrives after dispose never reaches a handler
    // that would go on with the owner.
    template <typename T>
    QCoro::Task<T> within(QCoro::Task<T> task) const
    {
        return guarded(m_live, std::move(task));
    }

    // Starts work nobody waits for. Its failure reaches `onFailure` only while
    // the scope is live; TaskScopeDisposed never reaches it.
    template <typename T>
    void start(QCoro::Task<T> task, FailureHandler onFailure = {})
    {
        startDetached(m_context.get(), std::move(task), std::move(onFailure));
    }

    // A timer from `factory` that `dispose()` stops.
    Timer& makeTimer(TimerFactory& factory);

    // Stops the timers and turns every later resumption into TaskScopeDisposed.
    // Idempotent.
    void dispose();
    bool isDisposed() const { return !*m_live; }

private:
    template <typename T>
    static QCoro::Task<T> guarded(std::shared_ptr<const bool> live, QCoro::Task<T> task)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                throwIfDisposed(*live);
            } else {
                auto result = co_await std::move(task);
                throwIfDisposed(*live);
                co_return result;
            }
        } catch (const TaskScopeDisposed&) {
            throw;
        } catch (...) {
            throwIfDisposed(*live);
            throw;
        }
    }

    static void throwIfDisposed(bool live)
    {
        if (!live) {
            throw TaskScopeDisposed();
        }
    }

    std::shared_ptr<bool> m_live = std::make_shared<bool>(true);
    // Failures of started work are reported only while this lives.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::vector<std::unique_ptr<Timer>> m_timers;
};

} // namespace ostrel
