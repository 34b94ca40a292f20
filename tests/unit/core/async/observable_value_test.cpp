#include "core/async/observable_value.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel {
namespace {

TEST(ObservableValue, HandsEachPublishedValueToEveryWatcherInOrder)
{
    ObservableValue<QString> state(QStringLiteral("idle"));
    QObject screen;
    std::vector<QString> first;
    std::vector<QString> second;
    state.watch(&screen, [&](const QString& value) { first.push_back(value); });
    state.watch(&screen, [&](const QString& value) { second.push_back(value + QLatin1Char('!')); });

    state.publish(QStringLiteral("syncing"));
    state.publish(QStringLiteral("syncing"));
    state.publish(QStringLiteral("done"));

    EXPECT_EQ(state.value(), QStringLiteral("done"));
    EXPECT_EQ(first, (std::vector<QString>{"syncing", "syncing", "done"}));
    EXPECT_EQ(second, (std::vector<QString>{"syncing!", "syncing!", "done!"}));
}

TEST(ObservableValue, StopsCallingAWatcherWhoseContextIsGone)
{
    ObservableValue<int> state(0);
    auto screen = std::make_unique<QObject>();
    int calls = 0;
    state.watch(screen.get(), [&](int) { ++calls; });

    state.publish(1);
    screen.reset();
    state.publish(2);

    EXPECT_EQ(calls, 1);
}

TEST(ObservableValue, AWatcherOutlivingTheValueIsSafe)
{
    QObject screen;
    int calls = 0;
    {
        ObservableValue<int> state(0);
        state.watch(&screen, [&](int) { ++calls; });
        state.publish(1);
    }
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace ostrel
