/*
 * Checks how MessageListModel turns conversations or search results into a flat list of rows.
 * Conversations get a heading for each new day and an optional tile at the end, while search
 * results stay plain message rows. Where a row's unread state comes from differs between the two:
 * the conversation's flag in the first case, the message's own read flag in the second.
 */
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Kind = MessageListItem::Kind;

// The latest message is marked read whatever hasUnread says, so an unread row can only come from
// the conversation's flag.
ThreadSummary conversation(const QString& id, std::optional<QDateTime> sentAt, int count, bool hasUnread)
{
    StoredMessage latest;
    latest.accountId = QStringLiteral("a@example.com");
    latest.remoteId = id;
    latest.fromAddress = QStringLiteral("b@example.com");
    latest.sentAt = sentAt;
    latest.isRead = true;
    return {latest, count, hasUnread};
}

QDateTime local(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::LocalTime);
}

TEST(LocalTimeMessageListModel, HeadsEachNewDayAndEndsWithTheLoadMoreTile)
{
    MessageListModel model;
    // The list is passed newest first, with the undated conversation last; the final arguments are
    // the current time and whether more can be loaded.
    model.showConversations({conversation(QStringLiteral("1"), local(10, 9), 3, true),
                             conversation(QStringLiteral("2"), local(10, 8), 1, false),
                             conversation(QStringLiteral("3"), local(9, 23), 1, false),
                             conversation(QStringLiteral("4"), std::nullopt, 1, false)},
                            local(10, 12), true);

    std::vector<std::pair<Kind, QString>> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto& item = model.itemAt(row);
        // A message row is identified by its remote id, the other kinds by their day label, which
        // is empty for the load tile.
        rows.emplace_back(item.kind, item.kind == Kind::message ? item.thread.latest.remoteId : item.dayLabel);
    }
    EXPECT_EQ(rows, (std::vector<std::pair<Kind, QString>>{{Kind::daySeparator, QStringLiteral("Today")},
                                                           {Kind::message, QStringLiteral("1")},
                                                           {Kind::message, QStringLiteral("2")},
                                                           {Kind::daySeparator, QStringLiteral("Yesterday")},
                                                           {Kind::message, QStringLiteral("3")},
                                                           {Kind::daySeparator, QStringLiteral("Earlier")},
                                                           {Kind::message, QStringLiteral("4")},
                                                           {Kind::loadMore, QString()}}));
    // A conversation's flag decides, even though its latest message is read.
    EXPECT_TRUE(model.itemAt(1).isUnread());
    EXPECT_FALSE(model.itemAt(2).isUnread());
    // The key is the account and the remote id joined by a slash. The row counts headings too:
    // Today, 1, 2 and Yesterday come before message 3. An unknown key gives -1.
    EXPECT_EQ(model.rowOf(QStringLiteral("a@example.com/3")), 4);
    EXPECT_EQ(model.rowOf(QStringLiteral("a@example.com/9")), -1);
}

TEST(MessageListModel, SearchResultsAreLoneRowsDecidedByTheirOwnReadFlag)
{
    auto unread = conversation(QStringLiteral("1"), std::nullopt, 1, false).latest;
    unread.isRead = false;
    MessageListModel model;
    model.showSearchResults({unread, conversation(QStringLiteral("2"), std::nullopt, 1, false).latest}, true);

    // Two results give exactly two rows, with no day heading although neither has a date.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.itemAt(0).dividerBelow);
    EXPECT_FALSE(model.itemAt(1).dividerBelow) << "no rule under the last row";
    EXPECT_EQ(model.itemAt(0).kind, Kind::message);
    // With no conversation flag set, isUnread() falls back to the message's own isRead.
    EXPECT_EQ(model.itemAt(0).conversationUnread, std::nullopt);
    EXPECT_TRUE(model.itemAt(0).isUnread());
    EXPECT_FALSE(model.itemAt(1).isUnread());
    EXPECT_EQ(model.itemAt(1).thread.count, 1);
}

} // namespace
} // namespace ostrel
