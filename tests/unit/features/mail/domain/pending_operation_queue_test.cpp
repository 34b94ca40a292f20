/*
 * Pins down the rules by which PendingOperationQueue accepts, merges, counts and drops operations,
 * without any provider involved. An enqueued operation gets an id from the clock and a counter,
 * and that id is the handle later passed to complete or recordFailure. Enqueueing may instead
 * return an operation already waiting, or remove an earlier one that the new one makes pointless.
 * The tests read the outcome from the pending list, whose order matters, and from the failed list,
 * which receives operations that used up their attempts.
 */
#include "features/mail/domain/pending_operation_queue.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QString kAccount = QStringLiteral("ann@example.com");

QVariantMap payload(const QString& account = kAccount)
{
    return {{payload_keys::account, account}};
}

class PendingOperationQueueTest : public ::testing::Test {
protected:
    // Every enqueue in a test shares one microsecond unless the test moves the clock.
    std::shared_ptr<testing::ManualClock> m_clock = std::make_shared<testing::ManualClock>();
    // Declared after m_clock because it is built from it. Both share one clock object, so
    // advancing m_clock in a test also moves the time this queue sees.
    PendingOperationQueue m_queue{m_clock};

    // Reduces the pending list to type and target in queue order, so a comparison need not know
    // the generated ids.
    QList<std::pair<OperationType, QString>> entries() const
    {
        QList<std::pair<OperationType, QString>> result;
        for (const auto& operation : m_queue.pending()) {
            result.append({operation.type, operation.target});
        }
        return result;
    }
};

TEST_F(PendingOperationQueueTest, NewOperationCarriesClockAndCounterInItsId)
{
    // Ids have the form op-<microseconds>-<counter>. The counter keeps the first two apart
    // although the clock stands still between them.
    const auto micros = m_clock->microsecondsSinceEpoch();
    const auto first = m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    const auto second = m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m2"));

    EXPECT_EQ(first.id, QStringLiteral("op-%1-0").arg(micros));
    EXPECT_EQ(second.id, QStringLiteral("op-%1-1").arg(micros));
    EXPECT_EQ(first.attempts, 0);
    EXPECT_EQ(first.payload, payload());

    // Moving the clock does not restart the counter: the third id ends in 2 and carries the time
    // plus 3.
    m_clock->advanceMicros(3);
    EXPECT_EQ(m_queue.enqueue(OperationType::star, payload(), QStringLiteral("m1")).id,
              QStringLiteral("op-%1-2").arg(micros + 3));
}

TEST_F(PendingOperationQueueTest, SameTypeAndTargetReturnsTheQueuedOperationUnchanged)
{
    const auto first = m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    // One recorded failure makes a reset visible: a replaced operation would come back with 0
    // attempts.
    m_queue.recordFailure(first.id);
    // Type and target alone decide the match. The different account passed here is dropped, and
    // the payload first queued stays.
    const auto again = m_queue.enqueue(OperationType::archive, payload(QStringLiteral("other@x.example")),
                                       QStringLiteral("m1"));

    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.payload, payload());
    EXPECT_EQ(again.attempts, 1);
    EXPECT_EQ(m_queue.pending().size(), 1);
}

// Input and outcome of one folding case, both as type and target pairs; the order in expected is
// the order the queue must hold.
struct FoldCase {
    const char* name;
    QList<std::pair<OperationType, QString>> enqueued;
    QList<std::pair<OperationType, QString>> expected;
};

void PrintTo(const FoldCase& c, std::ostream* out)
{
    *out << c.name;
}

class PendingOperationFolding : public ::testing::TestWithParam<FoldCase> { };

TEST_P(PendingOperationFolding, OppositesCancelAndRepeatsFoldPerTarget)
{
    // This suite does not derive from the fixture above, so each case builds a queue of its own.
    PendingOperationQueue queue(std::make_shared<testing::ManualClock>());
    for (const auto& [type, target] : GetParam().enqueued) {
        queue.enqueue(type, payload(), target);
    }
    QList<std::pair<OperationType, QString>> result;
    for (const auto& operation : queue.pending()) {
        result.append({operation.type, operation.target});
    }
    EXPECT_EQ(result, GetParam().expected);
}

using T = OperationType;
const QString m1 = QStringLiteral("m1");
const QString m2 = QStringLiteral("m2");

// An opposite removes the earlier operation and is itself appended: star, unstar, star on m1
// leaves one star, not an empty queue, because the server's state is not assumed. A repeat is
// folded into the waiting one only while nothing else for that target came after it. Archive m1,
// archive m2, archive m1 keeps the first archive in place, but archive, move, archive on m1 drops
// the first and appends the last. In the final case the unstar therefore lands behind the markRead
// instead of taking the star's old place.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingOperationFolding,
    ::testing::Values(FoldCase{"readThenUnread", {{T::markRead, m1}, {T::markUnread, m1}}, {{T::markUnread, m1}}},
                      FoldCase{"starUnstarStar",
                               {{T::star, m1}, {T::unstar, m1}, {T::star, m1}},
                               {{T::star, m1}}},
                      FoldCase{"starTwice", {{T::star, m1}, {T::star, m1}}, {{T::star, m1}}},
                      FoldCase{"differentTargetsStayApart",
                               {{T::markRead, m1}, {T::markRead, m2}, {T::markUnread, m2}},
                               {{T::markRead, m1}, {T::markUnread, m2}}},
                      FoldCase{"typesWithoutOppositeNeverFold",
                               {{T::archive, m1}, {T::move, m1}, {T::deleteMessage, m1}, {T::markSpam, m1}},
                               {{T::archive, m1}, {T::move, m1}, {T::deleteMessage, m1}, {T::markSpam, m1}}},
                      // The server must end where the local copy is: a
                      // repeat goes after what came in between.
                      FoldCase{"deleteRestoreDeleteEndsDeleted",
                               {{T::deleteMessage, m1}, {T::move, m1}, {T::deleteMessage, m1}},
                               {{T::move, m1}, {T::deleteMessage, m1}}},
                      FoldCase{"archiveRestoreArchiveEndsArchived",
                               {{T::archive, m1}, {T::move, m1}, {T::archive, m1}},
                               {{T::move, m1}, {T::archive, m1}}},
                      FoldCase{"aRepeatAfterAnotherTargetStillFolds",
                               {{T::archive, m1}, {T::archive, m2}, {T::archive, m1}},
                               {{T::archive, m1}, {T::archive, m2}}},
                      FoldCase{"foldingKeepsTheOrderOfOthers",
                               {{T::star, m1}, {T::archive, m2}, {T::markRead, m1}, {T::unstar, m1}},
                               {{T::archive, m2}, {T::markRead, m1}, {T::unstar, m1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PendingOperationQueueTest, FifthFailureMovesTheOperationToTheFailedList)
{
    const auto operation = m_queue.enqueue(OperationType::markSpam, payload(), QStringLiteral("m1"));
    // Starting at 1 gives kMaxAttempts - 1 rounds, which is four failures, the most an operation
    // can have and still be pending.
    for (int attempt = 1; attempt < PendingOperationQueue::kMaxAttempts; ++attempt) {
        m_queue.recordFailure(operation.id);
    }
    ASSERT_EQ(m_queue.pending().size(), 1);
    EXPECT_EQ(m_queue.pending().first().attempts, 4);
    EXPECT_TRUE(m_queue.failed().isEmpty());

    // The fifth failure reaches the limit: the operation leaves the pending list and keeps its id
    // and final count in the failed list.
    m_queue.recordFailure(operation.id);
    EXPECT_TRUE(m_queue.pending().isEmpty());
    ASSERT_EQ(m_queue.failed().size(), 1);
    EXPECT_EQ(m_queue.failed().first().id, operation.id);
    EXPECT_EQ(m_queue.failed().first().attempts, 5);

    // A given-up operation no longer blocks a new one of the same kind.
    EXPECT_NE(m_queue.enqueue(OperationType::markSpam, payload(), QStringLiteral("m1")).id, operation.id);
}

// An operation can be folded away while its replay is still running, so a late complete or
// recordFailure for an id no longer queued has to do nothing.
TEST_F(PendingOperationQueueTest, UnknownIdsAreIgnored)
{
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    // Shaped like a real id but never handed out by this queue.
    m_queue.complete(QStringLiteral("op-0-99"));
    m_queue.recordFailure(QStringLiteral("op-0-99"));

    ASSERT_EQ(m_queue.pending().size(), 1);
    EXPECT_EQ(m_queue.pending().first().attempts, 0);
    EXPECT_TRUE(m_queue.failed().isEmpty());
}

TEST_F(PendingOperationQueueTest, CompleteRemovesOnlyThatOperation)
{
    const auto first = m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    // Same type as the first but another target, so removal by type instead of by id would be
    // noticed.
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m2"));
    m_queue.complete(first.id);

    EXPECT_EQ(entries(), (QList<std::pair<OperationType, QString>>{{OperationType::archive, QStringLiteral("m2")}}));
}

} // namespace
} // namespace ostrel
