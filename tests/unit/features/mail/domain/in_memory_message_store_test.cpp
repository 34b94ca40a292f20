// Where the in-memory store deliberately differs from the database store.

#include "features/mail/domain/in_memory_message_store.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.com");

// The half second in sentAt matters: whole headers are compared later, so a store that cut times
// to seconds would fail.
StoredMessage header(const QString& remoteId)
{
    return StoredMessage{.accountId = kAccount,
                         .remoteId = remoteId,
                         .fromAddress = QStringLiteral("carl@example.net"),
                         .sentAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 500)),
                         .screeningState = screening_states::accepted};
}

TEST(InMemoryMessageStore, RulesForTheSameValueAreAppendedAndDeletedByAction)
{
    InMemoryMessageStore store;
    const SenderRule accept{RuleType::address, QStringLiteral("carl@example.net"), SenderAction::accept, 0};
    const SenderRule block{RuleType::address, QStringLiteral("carl@example.net"), SenderAction::block, 0};
    await(store.saveSenderRule(kAccount, accept));
    await(store.saveSenderRule(kAccount, block));
    // Equal to the first rule and still appended: saving neither replaces nor looks for
    // duplicates.
    await(store.saveSenderRule(kAccount, accept));
    EXPECT_EQ(await(store.senderRules(kAccount)), QList<SenderRule>({accept, block, accept}));

    // One call removes both accept entries, yet spares the block rule with the same type and
    // value.
    await(store.deleteSenderRule(kAccount, accept));
    EXPECT_EQ(await(store.senderRules(kAccount)), QList{block});
}

TEST(InMemoryMessageStore, RestoredHeaderKeepsItsFolderAndTakesTheNewFlags)
{
    InMemoryMessageStore store;
    // The folder is set before any header exists, and the header stored next must land in it.
    // Folder and header are thus kept independently of each other.
    await(store.setFolder(kAccount, QStringLiteral("1"), folders::archive));
    await(store.upsertMessage(header(QStringLiteral("1"))));
    await(store.setMessageFlags(kAccount, QStringLiteral("1"), {.isRead = true, .isStarred = true}));

    // Storing the header again overwrites both flags with those of the new copy. A caller that
    // wants to keep them has to use another way.
    await(store.upsertMessage(header(QStringLiteral("1"))));

    EXPECT_TRUE(await(store.messagesFor(kAccount, 50)).isEmpty());
    EXPECT_EQ(await(store.messagesIn(kAccount, folders::archive)), QList{header(QStringLiteral("1"))});
}

TEST(InMemoryMessageStore, KeepsWhatTheDatabaseWouldNot)
{
    InMemoryMessageStore store;
    // No registered account is needed, and times keep their milliseconds.
    await(store.setSignature(kAccount, QStringLiteral("Ann")));
    // There is no header with this id either: a snooze needs none here.
    await(store.setSnooze(kAccount, QStringLiteral("1"), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 1))));

    EXPECT_EQ(await(store.signatureOf(kAccount)), QStringLiteral("Ann"));
    // One millisecond too early, so nothing is due. Rounding to seconds would return the message
    // already. The next check uses the exact time, which counts as due.
    EXPECT_TRUE(await(store.dueSnoozes(kAccount, QDateTime(QDate(2026, 3, 1), QTime(9, 0)))).isEmpty());
    EXPECT_EQ(await(store.dueSnoozes(kAccount, QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 1)))),
              QStringList{QStringLiteral("1")});
}

} // namespace
} // namespace ostrel
