/*
 * Moves a scheduler through hand-advanced fake time and checks when it starts its callback. The
 * tests advance the timers in seconds, then compare the counters in a TimedRun or a plain call
 * count with the scheduler's own flags. Where a run has to stay unfinished, the test sets
 * waitForGate before the tick and opens the gate later, so the test and not real time decides what
 * overlaps.
 */
#include "features/mail/domain/sync_scheduler.h"

#include "core/errors/ostrel_exception.h"
#include "support/manual_gate.h"
#include "support/manual_timers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// What a timed run does: counts itself, optionally waits for the gate, then
// succeeds or fails as the test says.
struct TimedRun {
    int started = 0;
    int finished = 0;
    bool waitForGate = false;
    bool failAfterGate = false;
    testing::ManualGate gate;
};

// Keeps using the record after it is suspended, so the record must outlive the run. A failing run
// counts as finished too, because the counter goes up before the throw.
QCoro::Task<void> timedRun(TimedRun* run)
{
    ++run->started;
    if (run->waitForGate) {
        co_await run->gate.wait();
    }
    ++run->finished;
    if (run->failAfterGate) {
        throw OstrelException(QStringLiteral("sync failed"));
    }
}

class SyncSchedulerTest : public ::testing::Test {
protected:
    // The order of these members matters: the scheduler's initializer uses the two above it, and
    // it is destroyed before them.
    std::shared_ptr<testing::ManualTimers> m_timers = std::make_shared<testing::ManualTimers>();
    TimedRun m_run;
    SyncScheduler m_scheduler{[run = &m_run] { return timedRun(run); }, m_timers};
};

TEST_F(SyncSchedulerTest, TicksEveryPeriodStartingOnePeriodAfterStart)
{
    EXPECT_FALSE(m_scheduler.isActive());
    m_scheduler.start();
    EXPECT_TRUE(m_scheduler.isActive());

    m_timers->advance(299s);
    EXPECT_EQ(m_run.started, 0);
    m_timers->advance(1s);
    EXPECT_EQ(m_run.started, 1);
    // With a period of 300 s, 600 s more pass the marks at 600 and 900, so the count goes from 1
    // to 3.
    m_timers->advance(600s);
    EXPECT_EQ(m_run.started, 3);
    EXPECT_FALSE(m_scheduler.isRunning());
}

TEST_F(SyncSchedulerTest, TickDuringUnfinishedRunIsDroppedNotQueued)
{
    m_run.waitForGate = true;
    m_scheduler.start();

    m_timers->advance(300s);
    EXPECT_EQ(m_run.started, 1);
    EXPECT_TRUE(m_scheduler.isRunning());

    m_timers->advance(300s);
    EXPECT_EQ(m_run.started, 1);

    // The waiting run resumes inside open(), so its end is visible on the next line. The tick
    // dropped at 600 s is not made up for.
    m_run.gate.open();
    EXPECT_EQ(m_run.finished, 1);
    EXPECT_FALSE(m_scheduler.isRunning());
    EXPECT_EQ(m_run.started, 1);

    m_timers->advance(300s);
    EXPECT_EQ(m_run.started, 2);
}

TEST_F(SyncSchedulerTest, FailedRunClearsRunningSoTheNextTickRuns)
{
    m_run.waitForGate = true;
    m_run.failAfterGate = true;
    m_scheduler.start();

    m_timers->advance(300s);
    m_run.gate.open();
    EXPECT_FALSE(m_scheduler.isRunning());

    // The second run also passes the gate, which was opened above and needs no second open().
    m_timers->advance(300s);
    EXPECT_EQ(m_run.started, 2);
    EXPECT_FALSE(m_scheduler.isRunning());
}

TEST(SyncScheduler, TickWhoseCallFailsAtOnceIsSwallowed)
{
    auto timers = std::make_shared<testing::ManualTimers>();
    int calls = 0;
    // Not a coroutine: it throws at the call, before any task exists.
    SyncScheduler scheduler(
        [&calls]() -> QCoro::Task<void> {
            ++calls;
            throw OstrelException(QStringLiteral("no accounts"));
        },
        timers);
    scheduler.start();

    // Ticks at 300 s and 600 s: the second call shows that the first exception did not stop the
    // timer.
    timers->advance(600s);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(scheduler.isRunning());
}

TEST_F(SyncSchedulerTest, StartAgainRestartsThePeriod)
{
    m_scheduler.start();
    m_timers->advance(200s);
    m_scheduler.start();
    EXPECT_EQ(m_timers->activeCount(), 1);

    // 400 s after the first start but only 200 s after the second: the old timer would have fired
    // at 300 s.
    m_timers->advance(200s);
    EXPECT_EQ(m_run.started, 0);
    m_timers->advance(100s);
    EXPECT_EQ(m_run.started, 1);
}

TEST_F(SyncSchedulerTest, StopCancelsTicksButNotTheRunningRun)
{
    m_run.waitForGate = true;
    m_scheduler.start();
    m_timers->advance(300s);

    m_scheduler.stop();
    EXPECT_FALSE(m_scheduler.isActive());
    EXPECT_EQ(m_timers->activeCount(), 0);
    m_timers->advance(900s);
    EXPECT_EQ(m_run.started, 1);

    m_run.gate.open();
    EXPECT_EQ(m_run.finished, 1);
    EXPECT_FALSE(m_scheduler.isRunning());
}

TEST(SyncScheduler, RunMayOutliveTheScheduler)
{
    auto timers = std::make_shared<testing::ManualTimers>();
    TimedRun run;
    run.waitForGate = true;
    auto scheduler = std::make_unique<SyncScheduler>([runPtr = &run] { return timedRun(runPtr); }, timers);
    scheduler->start();
    timers->advance(300s);

    // Destroys the scheduler while its run still waits at the gate. The run's end must then not
    // touch the scheduler; its own record lives in this test.
    scheduler.reset();
    EXPECT_EQ(timers->activeCount(), 0);
    run.gate.open();
    EXPECT_EQ(run.finished, 1);
}

TEST_F(SyncSchedulerTest, StopThenStartWaitsAFreshPeriod)
{
    m_scheduler.start();
    m_timers->advance(250s);
    m_scheduler.stop();
    // Passes the 300 s mark of the first start while stopped. The 50 s left at the stop are not
    // carried over.
    m_timers->advance(250s);
    m_scheduler.start();

    m_timers->advance(299s);
    EXPECT_EQ(m_run.started, 0);
    m_timers->advance(1s);
    EXPECT_EQ(m_run.started, 1);
}

} // namespace
} // namespace ostrel
