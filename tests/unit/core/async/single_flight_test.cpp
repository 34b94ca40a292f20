/*
 * Checks that callers who ask while a run is waiting share that run's outcome, and that a failure
 * is not kept. In both tests the maker's coroutine stops at a gate, two collectors suspend on it,
 * and opening the gate resumes them. The collectors' own tasks are dropped at the call, so results
 * come back through shared strings. The checks right after the gate opens rely on the waiters
 * finishing inside that call.
 */
#include "core/async/single_flight.h"
#include "support/await.h"
#include "support/manual_gate.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

using testing::await;
using testing::ManualGate;

// A key store read that waits on the gate; every run makes a new key.
struct KeyMaker {
    ManualGate gate;
    int runs = 0;
    bool failNext = false;

    static QCoro::Task<QString> make(KeyMaker* maker)
    {
        // The number is taken before the wait, so a second run would show in the count even while
        // the gate is shut.
        const int run = ++maker->runs;
        co_await maker->gate.wait();
        if (maker->failNext) {
            // Cleared before the throw so that one run fails and the next gets through.
            maker->failNext = false;
            throw std::runtime_error("keyring locked");
        }
        co_return QStringLiteral("key-%1").arg(run);
    }
};

QCoro::Task<void> collect(QCoro::Task<QString> task, std::shared_ptr<QString> into)
{
    try {
        *into = co_await std::move(task);
    } catch (const std::exception& error) {
        *into = QString::fromUtf8(error.what());
    }
}

TEST(SingleFlight, CallersDuringTheFirstRunShareItsValue)
{
    KeyMaker maker;
    SingleFlight<QString> key([&maker] { return KeyMaker::make(&maker); });
    auto first = std::make_shared<QString>();
    auto second = std::make_shared<QString>();

    collect(key.get(), first);
    collect(key.get(), second);
    maker.gate.open();

    EXPECT_EQ(maker.runs, 1);
    EXPECT_EQ(*first, QStringLiteral("key-1"));
    EXPECT_EQ(*second, QStringLiteral("key-1"));
    // A call after the run has ended gets the kept value, and the count stays at 1.
    EXPECT_EQ(await(key.get()), QStringLiteral("key-1"));
    EXPECT_EQ(maker.runs, 1);
}

TEST(SingleFlight, AFailureReachesEveryWaiterAndTheNextCallTriesAgain)
{
    KeyMaker maker;
    maker.failNext = true;
    SingleFlight<QString> key([&maker] { return KeyMaker::make(&maker); });
    auto first = std::make_shared<QString>();
    auto second = std::make_shared<QString>();

    collect(key.get(), first);
    collect(key.get(), second);
    maker.gate.open();

    EXPECT_EQ(*first, QStringLiteral("keyring locked"));
    EXPECT_EQ(*second, QStringLiteral("keyring locked"));
    // The failed run used up number 1, so the retry makes key-2; the gate is still open and does
    // not hold it.
    EXPECT_EQ(await(key.get()), QStringLiteral("key-2"));
}

} // namespace
} // namespace ostrel
