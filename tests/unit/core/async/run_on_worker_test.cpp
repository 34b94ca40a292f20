#include "core/async/run_on_worker.h"
#include "support/await.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

namespace ostrel {
namespace {

using testing::await;

// Counts its live copies, so that a copy destroyed twice shows as a negative count.
struct Tracked {
    static inline std::atomic<int> alive{0};

    Tracked() { ++alive; }
    Tracked(const Tracked&) { ++alive; }
    Tracked(Tracked&&) noexcept { ++alive; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --alive; }

    int value = 7;
};

QCoro::Task<int> valueOnWorker(const Tracked& tracked)
{
    return runOnWorker([tracked] { return tracked.value; });
}

TEST(RunOnWorker, DestroysWhatTheWorkCapturesExactlyOnce)
{
    {
        const Tracked tracked;
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(await(valueOnWorker(tracked)), 7);
        }
    }
    // The pool drops its copy of the work after handing over the result.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(RunOnWorker, RethrowsTheWorksExceptionUnchanged)
{
    auto failing = runOnWorker([]() -> int { throw std::out_of_range("seven"); });
    EXPECT_THROW(await(std::move(failing)), std::out_of_range);
}

TEST(RunOnWorker, APoolOfItsOwnRunsWhileEveryGlobalThreadIsStuck)
{
    // Every thread of Qt's global pool waits, as on a server that never answers.
    auto* global = QThreadPool::globalInstance();
    std::promise<void> serverAnswers;
    const std::shared_future<void> answered = serverAnswers.get_future().share();
    std::vector<QFuture<void>> stuck;
    for (int thread = 0; thread < global->maxThreadCount(); ++thread) {
        stuck.push_back(QtConcurrent::run(global, [answered] { answered.wait(); }));
    }

    auto pool = std::make_shared<WorkerPool>(2);
    auto task = runOnWorker(pool, [] { return 7; });
    EXPECT_EQ(await(std::move(task)), 7);

    serverAnswers.set_value();
    global->waitForDone();
}

} // namespace
} // namespace ostrel
