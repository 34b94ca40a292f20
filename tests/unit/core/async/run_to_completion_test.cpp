#include "core/async/run_to_completion.h"
#include "support/manual_gate.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ManualGate;

// Suspends on the event loop before finishing, as real work does.
QCoro::Task<int> answerLater(int answer)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    co_return answer;
}

QCoro::Task<int> failLater()
{
    co_await answerLater(0);
    throw std::runtime_error("server went away");
}

QCoro::Task<int> waitAtGate(ManualGate* gate, bool* resumed)
{
    co_await gate->wait();
    *resumed = true;
    co_return 1;
}

TEST(RunToCompletion, ReturnsTheValueOfATaskThatSuspended)
{
    EXPECT_EQ(runToCompletion(answerLater(42), 5s), 42);
}

TEST(RunToCompletion, RethrowsAnExceptionRaisedAfterASuspension)
{
    try {
        runToCompletion(failLater(), 5s);
        FAIL() << "the failure was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "server went away");
    }
}

TEST(RunToCompletion, GivesUpOnATaskThatNeverResumesAndSurvivesItsLateResumption)
{
    ManualGate gate;
    bool resumed = false;
    try {
        runToCompletion(waitAtGate(&gate, &resumed), 50ms);
        FAIL() << "a task that never resumed completed";
    } catch (const TaskDeadlineExceeded& error) {
        EXPECT_EQ(error.text(), u"TaskDeadlineExceeded: the task did not finish within 50 ms.");
    }
    // Resuming after the waiter gave up must not touch the waiter's dead stack.
    gate.open();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(runToCompletion(answerLater(7), 5s), 7);
}

} // namespace
} // namespace ostrel
