/*
 * Checks that a scope passes results and errors through while it is live, and cuts its work and
 * timers off once disposed. Gates decide when awaited work ends and manual timers decide when time
 * passes, so disposal can be placed exactly before or after either. Counters and outcomes that
 * must outlast an owner are held in shared pointers.
 */
#include "core/async/rethrow_if_disposed.h"
#include "core/async/task_scope.h"
#include "support/await.h"
#include "support/manual_gate.h"
#include "support/manual_timers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

using testing::await;
using testing::ManualGate;

QCoro::Task<int> answerAfter(ManualGate* gate, int answer)
{
    co_await gate->wait();
    co_return answer;
}

QCoro::Task<int> failAfter(ManualGate* gate)
{
    co_await gate->wait();
    throw std::runtime_error("server went away");
}

// A controller-like owner whose operation writes to itself after a wait,
// whether the awaited work succeeded or failed (as a fallback would).
class Owner {
public:
    explicit Owner(std::shared_ptr<int> writes)
        : m_writes(std::move(writes))
    {
    }
    // Disposing here comes before the members are destroyed, so a waiting operation is ended while
    // the scope still exists.
    ~Owner() { m_scope.dispose(); }

    QCoro::Task<void> refresh(QCoro::Task<int> work)
    {
        try {
            m_answer = co_await m_scope.within(std::move(work));
        } catch (...) {
            // The catch-all also receives the disposal exception. It has to leave here, because
            // the fallback below would write to a member of a destroyed owner.
            rethrowIfDisposed();
            m_answer = -1;
        }
        // Reached after a result and after the fallback alike, so a count of 0 shows that neither
        // path went on.
        ++*m_writes;
    }

    TaskScope& scope() { return m_scope; }

private:
    TaskScope m_scope;
    std::shared_ptr<int> m_writes;
    int m_answer = 0;
};

// Records how an awaited operation ended.
QCoro::Task<void> record(QCoro::Task<void> task, std::shared_ptr<QString> outcome)
{
    try {
        co_await std::move(task);
        *outcome = QStringLiteral("finished");
    } catch (const TaskScopeDisposed&) {
        *outcome = QStringLiteral("disposed");
    }
}

TEST(TaskScope, PassesResultsAndFailuresThroughWhileLive)
{
    TaskScope scope;
    ManualGate gate;
    gate.open();

    EXPECT_EQ(await(scope.within(answerAfter(&gate, 7))), 7);
    EXPECT_THROW(await(scope.within(failAfter(&gate))), std::runtime_error);
}

TEST(TaskScope, AnOwnerDestroyedMidWaitIsNeverTouchedAgain)
{
    // The awaited work answers, or fails, after the owner is gone.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failure" : "success");
        ManualGate gate;
        auto writes = std::make_shared<int>(0);
        auto outcome = std::make_shared<QString>();
        auto owner = std::make_unique<Owner>(writes);

        // The operation runs up to the shut gate here, so the owner is destroyed in the middle of
        // its wait.
        auto refresh = owner->refresh(fails ? failAfter(&gate) : answerAfter(&gate, 42));
        record(std::move(refresh), outcome);
        owner.reset();
        gate.open();

        EXPECT_EQ(*writes, 0);
        EXPECT_EQ(*outcome, QStringLiteral("disposed"));
    }
}

TEST(TaskScope, StartedWorkReportsFailuresOnlyWhileLive)
{
    ManualGate gate;
    TaskScope scope;
    int reported = 0;
    scope.start(failAfter(&gate), [&](std::exception_ptr) { ++reported; });
    gate.open();
    EXPECT_EQ(reported, 1);

    // Shut again so that the second piece of work is still waiting when the scope is disposed.
    gate.close();
    scope.start(failAfter(&gate), [&](std::exception_ptr) { ++reported; });
    scope.dispose();
    gate.open();
    EXPECT_EQ(reported, 1);
}

TEST(TaskScope, DisposeStopsItsTimers)
{
    testing::ManualTimers timers;
    TaskScope scope;
    int ticks = 0;
    scope.makeTimer(timers).startPeriodic(std::chrono::seconds(300), [&] { ++ticks; });
    scope.makeTimer(timers).startOnce(std::chrono::milliseconds(10250), [&] { ++ticks; });
    // The single timer is due at 10.25 s and the periodic one at 300 s, which makes two ticks.
    timers.advance(std::chrono::seconds(300));
    EXPECT_EQ(ticks, 2);

    scope.dispose();
    // A periodic timer still running would be due twice more in this span, at 600 s and 900 s.
    timers.advance(std::chrono::seconds(600));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(timers.activeCount(), 0);
    EXPECT_TRUE(scope.isDisposed());
}

} // namespace
} // namespace ostrel
