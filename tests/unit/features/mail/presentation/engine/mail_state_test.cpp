/*
 * Checks how a MailState is copied with changes and how its inbox and screening views are derived
 * from the one message list. The states are built through with(), which leaves its source
 * untouched and returns a new state from the named fields. No store, server or event loop takes
 * part.
 */
#include "features/mail/presentation/engine/mail_state.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

StoredMessage message(const QString& id, const QString& state, bool read)
{
    return StoredMessage{.accountId = QStringLiteral("a@example.com"), .remoteId = id, .isRead = read,
                         .screeningState = state};
}

TEST(MailStateTest, ACopyCarriesEveryFieldButTheError)
{
    const MailState failed = MailState{}.with({.accounts = QStringList{QStringLiteral("a@example.com")},
                                               .syncing = true,
                                               .error = QStringLiteral("Sync failed for a@example.com: x"),
                                               .hasMore = true,
                                               .newArrivals = 2});
    ASSERT_TRUE(failed.error);

    const auto next = failed.with({.syncing = false});
    // Leaving the error out of a change clears it, while accounts, hasMore and newArrivals are
    // carried over. A caller that wants to keep an error has to pass it again.
    EXPECT_EQ(next.error, std::nullopt);
    EXPECT_EQ(next.accounts, failed.accounts);
    EXPECT_FALSE(next.syncing);
    EXPECT_TRUE(next.hasMore);
    EXPECT_EQ(next.newArrivals, 2);
}

TEST(MailStateTest, ViewsSplitTheListByScreeningStateAndKeepItsOrder)
{
    MailState state;
    EXPECT_FALSE(state.connected());
    state = state.with({.accounts = QStringList{QStringLiteral("a@example.com")},
                        .messages = QList<StoredMessage>{message("1", "accepted", false), message("2", "pending", false),
                                                         message("3", "blocked", false), message("4", "accepted", true),
                                                         message("5", "accepted", false)}});

    auto ids = [](const QList<StoredMessage>& messages) {
        QStringList result;
        for (const auto& each : messages) {
            result.append(each.remoteId);
        }
        return result;
    };
    // Read state plays no part: 4 is read and still stands between 1 and 5. Message 3 is blocked,
    // so it appears in neither view.
    EXPECT_EQ(ids(state.inbox()), (QStringList{"1", "4", "5"}));
    EXPECT_EQ(ids(state.screening()), QStringList{"2"});
    EXPECT_TRUE(state.connected());
}

} // namespace
} // namespace ostrel
