/*
 * Checks that detached work runs on after the call that started it, and that its failure reaches
 * the handler only while the context object exists. The work sets a shared flag just before it
 * throws, and the tests turn an event loop until they see that flag.
 */
#include "core/async/start_detached.h"

#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

// Fails after one turn of the event loop, then marks itself finished.
QCoro::Task<void> failLater(std::shared_ptr<bool> ran)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    *ran = true;
    throw std::runtime_error("background work failed");
}

// Needs a flag that will turn true, as there is no timeout. The reference lets every poll read the
// current value.
void runEventsUntil(const bool& flag)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (flag) {
            loop.quit();
        }
    });
    poll.start(0);
    loop.exec();
}

TEST(StartDetached, RunsOnAfterTheCallerAndReportsTheFailureWhileTheContextLives)
{
    QObject context;
    auto ran = std::make_shared<bool>(false);
    bool reported = false;

    startDetached(&context, failLater(ran), [&](std::exception_ptr) { reported = true; });
    // The work is suspended on its timer, which cannot fire before the event loop turns.
    EXPECT_FALSE(*ran);

    runEventsUntil(*ran);
    EXPECT_TRUE(reported);
}

TEST(StartDetached, DropsTheFailureOnceTheContextIsGone)
{
    auto context = std::make_unique<QObject>();
    auto ran = std::make_shared<bool>(false);
    bool reported = false;

    startDetached(context.get(), failLater(ran), [&](std::exception_ptr) { reported = true; });
    // Destroyed before the loop turns, so the failure comes after the context has gone.
    context.reset();

    runEventsUntil(*ran);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace ostrel
