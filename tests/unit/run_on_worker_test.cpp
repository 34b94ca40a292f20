#include "core/async/run_on_worker.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

using testing::await;

QCoro::Task<long> useCountOnWorker(std::shared_ptr<int> shared)
{
    return runOnWorker([shared] { return shared.use_count(); });
}

TEST(RunOnWorker, KeepsWhatTheWorkCapturesAliveAndReleasesItOnce)
{
    auto shared = std::make_shared<int>(7);

    // The caller, its parameter copy and the worker's lambda hold it.
    EXPECT_GE(await(useCountOnWorker(shared)), 2);
    EXPECT_EQ(shared.use_count(), 1);
    await(useCountOnWorker(shared));
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(RunOnWorker, RethrowsTheWorksExceptionUnchanged)
{
    auto failing = runOnWorker([]() -> int { throw std::out_of_range("seven"); });
    EXPECT_THROW(await(std::move(failing)), std::out_of_range);
}

} // namespace
} // namespace ostrel
