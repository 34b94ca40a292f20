/*
 * Checks how a flat list of messages is folded into conversation summaries. Small helpers build
 * messages that differ only in account, id, date, thread and read state; each test passes a list
 * to groupIntoThreads() and looks at the summaries' number, order and contents. Between them the
 * cases fix which messages belong together, which one stands for the thread and how undated
 * messages rank.
 */
#include "features/mail/domain/thread_grouping.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.org");

// Messages are read and have no thread unless a test says otherwise, so an unread flag in a
// summary can only come from a message built that way.
StoredMessage message(const QString& account, const QString& remoteId, std::optional<QDateTime> sentAt,
                      std::optional<QString> threadId = std::nullopt, bool isRead = true)
{
    return StoredMessage{.accountId = account,
                         .remoteId = remoteId,
                         .threadId = std::move(threadId),
                         .fromAddress = QStringLiteral("carl@shop.example"),
                         .sentAt = std::move(sentAt),
                         .isRead = isRead};
}

// Days of one month, at noon by default, so a higher number is always the newer message.
QDateTime day(int dayOfMonth, int hour = 12)
{
    return QDateTime(QDate(2026, 3, dayOfMonth), QTime(hour, 0));
}

// Keeps the order of the summaries, since that order is what gets tested. The account goes in
// front because two accounts may use the same remote id.
QStringList latestIds(const QList<ThreadSummary>& summaries)
{
    QStringList ids;
    for (const auto& summary : summaries) {
        ids.append(summary.latest.accountId + QLatin1Char(':') + summary.latest.remoteId);
    }
    return ids;
}

TEST(ThreadGrouping, EmptyListGivesNoSummaries)
{
    EXPECT_TRUE(groupIntoThreads({}).isEmpty());
}

TEST(ThreadGrouping, MessagesOfOneThreadFoldIntoOneSummary)
{
    // The older message is the unread one, so hasUnread has to come from the whole thread and not
    // from its latest message.
    const auto older = message(kAnn, QStringLiteral("a1"), day(1), QStringLiteral("t"), false);
    const auto newer = message(kAnn, QStringLiteral("a2"), day(3), QStringLiteral("t"), true);

    const auto summaries = groupIntoThreads({older, newer});

    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.first(), (ThreadSummary{.latest = newer, .count = 2, .hasUnread = true}));
    // Two read messages, this time with the newest first, give a thread without unread mail.
    EXPECT_FALSE(groupIntoThreads({newer, message(kAnn, QStringLiteral("a3"), day(2), QStringLiteral("t"))})
                     .first()
                     .hasUnread);
}

TEST(ThreadGrouping, ThreadsNeverSpanAccountsOrMixWithUnthreadedMessages)
{
    const auto summaries = groupIntoThreads({
        message(kAnn, QStringLiteral("same"), day(1)),
        message(kBob, QStringLiteral("same"), day(2)),
        message(kAnn, QStringLiteral("t1"), day(3), QStringLiteral("t1")),
        message(kBob, QStringLiteral("t1-b"), day(4), QStringLiteral("t1")),
        // A thread id that looks like the key of an unthreaded message.
        message(kAnn, QStringLiteral("x"), day(5), QStringLiteral("/same")),
    });

    // Five near collisions stay five summaries: the same remote id in two accounts, the same
    // thread id in two accounts, and the lookalike key.
    EXPECT_EQ(summaries.size(), 5);
    for (const auto& summary : summaries) {
        EXPECT_EQ(summary.count, 1);
    }
}

TEST(ThreadGrouping, NewestConversationFirstAndUndatedLast)
{
    const auto summaries = groupIntoThreads({
        message(kAnn, QStringLiteral("undated"), std::nullopt),
        message(kAnn, QStringLiteral("mid"), day(10)),
        // Dated before 1970: still ahead of the message that has no date.
        message(kAnn, QStringLiteral("ancient"), QDateTime(QDate(1969, 7, 20), QTime(20, 17))),
        message(kAnn, QStringLiteral("new"), day(20)),
        message(kBob, QStringLiteral("thread-old"), day(5), QStringLiteral("t")),
        message(kBob, QStringLiteral("thread-new"), day(15), QStringLiteral("t")),
    });

    // The thread ranks by its newest message, day 15, and so stands between day 20 and day 10; its
    // message of day 5 does not appear. Treating a missing date as time zero would put "undated"
    // ahead of the one from 1969.
    EXPECT_EQ(latestIds(summaries), (QStringList{"ann@example.com:new", "bob@example.org:thread-new",
                                                 "ann@example.com:mid", "ann@example.com:ancient",
                                                 "ann@example.com:undated"}));
}

TEST(ThreadGrouping, UndatedMessageIsNeverTheLatestOfADatedThread)
{
    const auto dated = message(kAnn, QStringLiteral("dated"), day(1), QStringLiteral("t"));
    const auto undated = message(kAnn, QStringLiteral("undated"), std::nullopt, QStringLiteral("t"));
    // The undated message comes first in the input, so simply keeping the first one seen would
    // give the wrong latest. It still counts towards the two.
    const auto summaries = groupIntoThreads({undated, dated});

    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.first().latest, dated);
    EXPECT_EQ(summaries.first().count, 2);
}

} // namespace
} // namespace ostrel
