// A writer process is killed (SIGKILL) at random moments while it writes
// through the store, again and again on the same file. After every kill the
// file must open with its key, pass SQLite's own checks, and show every
// operation either done or not done: the traces the writer leaves (see
// store_crash_scenario.h) must agree with each other.

#include "features/mail/data/store/database_message_store.h"
#include "support/await.h"
#include "unit/features/mail/data/store/store_crash_scenario.h"
#include "support/temp_database.h"

#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace ostrel {
namespace {

using testing::await;

constexpr int kKills = 24;
constexpr int kMostOperationsBeforeKill = 150;

qint64 countOf(AppDatabase& database, const char* sql)
{
    return await(database.query(QString::fromUtf8(sql))).first().integer(0);
}

QStringList idsOf(const QList<StoredMessage>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.remoteId);
    }
    return ids;
}

// Lets the writer report `operations` completed operations, then kills it
// `delay` later, wherever it is by then: the delay spreads the kills over
// every step of the next operation rather than just after a report.
void runWriterAndKill(const QString& path, int run, int operations, std::chrono::microseconds delay)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(OSTREL_STORE_CRASH_WRITER_PATH), {path, QString::number(run)});
    ASSERT_TRUE(writer.waitForStarted());
    for (int seen = 0; seen < operations;) {
        if (!writer.canReadLine()) {
            ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer stopped after " << seen << " operations";
            continue;
        }
        writer.readLine();
        ++seen;
    }
    std::this_thread::sleep_for(delay);
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
}

// Every message is indexed as it is now or marked unindexed, and every
// index row belongs to a message or is marked (a removed message loses its
// row when the index catches up).
void expectIndexedOrMarked(AppDatabase& database)
{
    EXPECT_EQ(countOf(database,
                  R"(SELECT count(*) FROM "messages" WHERE "rowid" NOT IN (SELECT "rowid" FROM "message_search") )"
                  R"(AND "rowid" NOT IN (SELECT "message_rowid" FROM "message_search_unindexed"))"),
        0);
    EXPECT_EQ(countOf(database,
                  R"(SELECT count(*) FROM "message_search" WHERE "rowid" NOT IN (SELECT "rowid" FROM "messages") )"
                  R"(AND "rowid" NOT IN (SELECT "message_rowid" FROM "message_search_unindexed"))"),
        0);
}

// The last run's messages are each found by their subject and their body
// (earlier runs' messages were checked after their own runs, and later runs
// only remove them). An index row that was not brought up to date, and not
// marked, would hide a changed subject.
void expectFoundByTheirTexts(const std::shared_ptr<AppDatabase>& database, int run)
{
    DatabaseMessageStore store(database);
    const auto rows = await(database->query(
        QStringLiteral(R"(SELECT "messages"."account_id", "messages"."remote_id", "messages"."subject", )"
                       R"("message_bodies"."plain_text" FROM "messages" LEFT JOIN "message_bodies" )"
                       R"(ON "message_bodies"."message_id" = "messages"."id" WHERE "messages"."remote_id" LIKE ?1)"),
        {QStringLiteral("r%1n%").arg(run)}));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text(1).toStdString());
        EXPECT_EQ(idsOf(await(store.searchMessages(row.text(0), row.text(2)))), QStringList {row.text(1)});
        if (const auto body = row.optionalText(3)) {
            EXPECT_EQ(idsOf(await(store.searchMessages(row.text(0), *body))), QStringList {row.text(1)});
        }
    }
}

void expectNothingHalfDone(const testing::TempDatabase& temp, int run)
{
    // Opened without background indexing: the file is checked as the kill
    // left it.
    auto database = AppDatabase::open(store_crash::kKey, temp.path(), SearchIndexingPace::paused());
    EXPECT_EQ(await(database->query(QStringLiteral("PRAGMA integrity_check"))).first().text(0), QStringLiteral("ok"));
    EXPECT_TRUE(await(database->query(QStringLiteral("PRAGMA foreign_key_check"))).isEmpty());
    await(database->execute(
        QStringLiteral(R"(INSERT INTO "message_search" ("message_search") VALUES ('integrity-check'))")));

    expectIndexedOrMarked(*database);
    // Bodies follow headers at once: of each run's messages ("r<run>n…")
    // only the one it wrote last may lack one, so a removal or a clearing of
    // an account that stopped after deleting bodies shows.
    EXPECT_EQ(countOf(*database,
                  R"(SELECT count(*) FROM (SELECT substr("remote_id", 1, instr("remote_id", 'n')) )"
                  R"(AS "run" FROM "messages" WHERE "id" NOT IN (SELECT "message_id" FROM "message_bodies") )"
                  R"(GROUP BY "run" HAVING count(*) > 1))"),
        0);
    // Attachments follow bodies, and are replaced as a pair.
    EXPECT_EQ(countOf(*database,
                  R"(SELECT count(*) FROM "attachments" WHERE "message_id" NOT IN )"
                  R"((SELECT "message_id" FROM "message_bodies"))"),
        0);
    EXPECT_EQ(countOf(*database,
                  R"(SELECT count(*) FROM (SELECT "message_id" FROM "attachments" )"
                  R"(GROUP BY "message_id" HAVING count(*) != 2 OR count(DISTINCT substr("filename", 1, 3)) != 1))"),
        0);
    // A message's own folder exists only once the message is in it.
    EXPECT_EQ(countOf(*database,
                  R"(SELECT count(*) FROM "mailboxes" JOIN "messages" )"
                  R"(ON "mailboxes"."id" = 'F-' || "messages"."remote_id" )"
                  R"(WHERE "messages"."mailbox_id" != "mailboxes"."id")"),
        0);

    expectFoundByTheirTexts(database, run);
    // Every other time the index catches up before the next run (which
    // otherwise starts with the marks this one left): then every message
    // has its row and nothing else has one.
    if (run % 2 == 1) {
        await(database->finishSearchIndex());
        EXPECT_EQ(countOf(*database, R"(SELECT count(*) FROM "message_search_unindexed")"), 0);
        EXPECT_EQ(countOf(*database, R"(SELECT count(*) FROM "message_search")"),
            countOf(*database, R"(SELECT count(*) FROM "messages")"));
        expectFoundByTheirTexts(database, run);
    }
    DatabaseMessageStore store(database);
    // The settings that hold the snoozes still read.
    EXPECT_NO_THROW(await(store.dueSnoozes(store_crash::kAccountA, QDateTime::currentDateTime())));
    EXPECT_NO_THROW(await(store.dueSnoozes(store_crash::kAccountB, QDateTime::currentDateTime())));
}

TEST(StoreCrash, AWriterKilledAtRandomMomentsLeavesNoOperationHalfDone)
{
    testing::TempDatabase temp;
    std::mt19937 random(20260315);
    std::uniform_int_distribution<int> operations(1, kMostOperationsBeforeKill);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("after kill " + std::to_string(run + 1));
        const auto count = operations(random);
        runWriterAndKill(temp.path(), run, count, std::chrono::microseconds(delayMicroseconds(random)));
        if (HasFatalFailure()) {
            return;
        }
        expectNothingHalfDone(temp, run);
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace ostrel
