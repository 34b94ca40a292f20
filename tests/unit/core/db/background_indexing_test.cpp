// The search index catching up on the database thread between requests,
// through the store as the program uses it.

#include "core/db/app_database.h"
#include "features/mail/data/store/database_message_store.h"
#include "support/await.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.com");

qint64 unindexedCount(AppDatabase& database)
{
    return await(database.query(QStringLiteral(R"(SELECT count(*) FROM "message_search_unindexed")")))
        .first()
        .integer(0);
}

StoredMessage message(int number)
{
    return StoredMessage {.accountId = kAccount,
        .remoteId = QString::number(number),
        .fromAddress = QStringLiteral("carl@example.net"),
        .subject = QStringLiteral("report %1 of the week").arg(number),
        .preview = QStringLiteral("figures for week %1").arg(number),
        .sentAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(number),
        .screeningState = screening_states::accepted};
}

TEST(BackgroundIndexing, WritesOnlyMarkAndTheIndexCatchesUpBetweenLaterRequests)
{
    constexpr int kMessages = 60;
    testing::TempDatabase temp;
    // A slice after every request: a steady stream of requests never leaves
    // a quiet moment, and the index must catch up all the same.
    SearchIndexingPace pace;
    pace.longestPause = std::chrono::milliseconds::zero();
    pace.sliceBudget = std::chrono::milliseconds::zero();
    auto database = AppDatabase::open(testing::kTestKey, temp.path(), pace);
    DatabaseMessageStore store(database);
    await(store.registerAccount(kAccount, provider_types::imapSmtp));
    auto paused = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
    DatabaseMessageStore writer(paused);
    for (int number = 0; number < kMessages; ++number) {
        await(writer.upsertMessage(message(number)));
    }
    EXPECT_EQ(unindexedCount(*paused), kMessages);

    // Each slice takes at least one step of marks; the polls are requests.
    int polls = 0;
    while (unindexedCount(*database) > 0 && polls < kMessages) {
        ++polls;
    }
    EXPECT_EQ(unindexedCount(*database), 0);
    EXPECT_EQ(await(store.searchMessages(kAccount, QStringLiteral("REPORT 42 "))).size(), 1);
    EXPECT_EQ(await(store.searchMessages(kAccount, QStringLiteral("of the week"))).size(), 50);
}

} // namespace
} // namespace ostrel
