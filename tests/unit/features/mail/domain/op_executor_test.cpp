/*
 * Replays queued operations through OpExecutor::drain and checks both sides of the result: the
 * calls the provider received and what the queue still holds. A test enqueues operations, drains
 * with an account filter, then compares the call strings recorded by the fake mailbox with the
 * queue's pending and failed lists. Queue and provider live in the fixture while the drain helper
 * builds a new executor each time, so attempts counted over several drains must be kept by the
 * queue. Failures are chosen by message id through failingIds, which has to be set before the
 * drain that should meet them.
 */
#include "features/mail/domain/op_executor.h"

#include "support/await.h"
#include "support/fake_mail_provider.h"
#include "support/manual_clock.h"
#include "support/manual_gate.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.com");
const QString kOtherAccount = QStringLiteral("bob@example.org");

// Inserting last means the account argument replaces any account already present in extra.
QVariantMap payload(QVariantMap extra = {}, const QString& account = kAccount)
{
    extra.insert(payload_keys::account, account);
    return extra;
}

// An operation without an account reads as an empty string here and is left out instead of causing
// an error.
bool ofAccount(const PendingOperation& operation)
{
    return operation.payload.value(payload_keys::account).toString() == kAccount;
}

class OpExecutorTest : public ::testing::Test {
protected:
    // The executor is a local, so the drain must be awaited before this returns; otherwise the
    // running task would outlive the executor it works on.
    void drain(OpExecutor::Filter filter = ofAccount)
    {
        OpExecutor executor(m_queue, m_provider);
        await(executor.drain(std::move(filter)));
    }

    PendingOperationQueue m_queue{std::make_shared<testing::ManualClock>()};
    testing::FakeMailProvider m_provider;
    // Refers into m_provider, so it has to be declared after it: members are initialised in
    // declaration order.
    testing::FakeMailbox& m_mailbox = m_provider.mailbox();
};

struct ReplayCase {
    const char* name;
    OperationType type;
    QVariantMap extra;
    // Compared as exact text with the call the fake records, argument order and spacing included.
    QString expectedCall;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name when a test fails.
void PrintTo(const ReplayCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpExecutorReplay : public OpExecutorTest, public ::testing::WithParamInterface<ReplayCase> { };

TEST_P(OpExecutorReplay, MapsEachOperationOntoOneProviderCall)
{
    const auto& c = GetParam();
    m_queue.enqueue(c.type, payload(c.extra), QStringLiteral("m1"));
    drain();

    EXPECT_EQ(m_mailbox.calls, QStringList{c.expectedCall});
    EXPECT_TRUE(m_queue.pending().isEmpty());
}

const QString kMailbox = payload_keys::mailbox;
const QString kFrom = payload_keys::from;
const QString kRfcId = payload_keys::rfcMessageId;

// Most cases differ only in type. A move also reads its payload: with no mailbox it goes to
// ARCHIVE, and with INBOX it becomes restoreToInbox, which takes the source folder from the from
// key (ARCHIVE when absent) and the RFC message id (recorded as none when absent).
INSTANTIATE_TEST_SUITE_P(
    Cases, OpExecutorReplay,
    ::testing::Values(
        ReplayCase{"markRead", OperationType::markRead, {}, "markRead(m1, true)"},
        ReplayCase{"markUnread", OperationType::markUnread, {}, "markRead(m1, false)"},
        ReplayCase{"star", OperationType::star, {}, "setStarred(m1, true)"},
        ReplayCase{"unstar", OperationType::unstar, {}, "setStarred(m1, false)"},
        ReplayCase{"archive", OperationType::archive, {}, "move(m1, ARCHIVE)"},
        ReplayCase{"deleteMessage", OperationType::deleteMessage, {}, "deleteMessage(m1)"},
        ReplayCase{"markSpam", OperationType::markSpam, {}, "markSpam(m1)"},
        ReplayCase{"moveToFolder", OperationType::move, {{kMailbox, "TRASH"}}, "move(m1, TRASH)"},
        ReplayCase{"moveWithoutMailboxArchives", OperationType::move, {}, "move(m1, ARCHIVE)"},
        ReplayCase{"restoreFromTrash",
                   OperationType::move,
                   {{kMailbox, "INBOX"}, {kFrom, "TRASH"}, {kRfcId, "<m1@x.example>"}},
                   "restoreToInbox(m1, TRASH, <m1@x.example>)"},
        ReplayCase{"restoreWithoutFromUsesArchive",
                   OperationType::move,
                   {{kMailbox, "INBOX"}},
                   "restoreToInbox(m1, ARCHIVE, none)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpExecutorTest, ReplaysAcceptedOperationsInOrderAndLeavesOthers)
{
    m_queue.enqueue(OperationType::star, payload(), QStringLiteral("m1"));
    // Sits between two accepted operations, so a drain that stopped at the first one its filter
    // rejects would never reach m2.
    const auto other = m_queue.enqueue(OperationType::archive, payload({}, kOtherAccount), QStringLiteral("x1"));
    m_queue.enqueue(OperationType::markRead, payload(), QStringLiteral("m2"));

    drain();

    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(m_mailbox.calls, (QStringList{"setStarred(m1, true)", "markRead(m2, true)"}));
    ASSERT_EQ(m_queue.pending().size(), 1);
    EXPECT_EQ(m_queue.pending().first(), other);
}

TEST_F(OpExecutorTest, DrainWorksOnTheOperationsPendingWhenItStarted)
{
    testing::ManualGate server;
    // Holds the first change open, so the test can alter the queue while that call is still
    // unanswered.
    m_mailbox.holdChanges = &server;
    m_queue.enqueue(OperationType::star, payload(), QStringLiteral("m1"));
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m2"));

    OpExecutor executor(m_queue, m_provider);
    // The drain runs up to the held call before anyone awaits it, which is why the star is already
    // recorded on the next line.
    auto draining = executor.drain(ofAccount);
    ASSERT_EQ(m_mailbox.calls, QStringList{"setStarred(m1, true)"});

    // While the star is on its way: it is undone locally, and more is queued.
    const auto unstar = m_queue.enqueue(OperationType::unstar, payload(), QStringLiteral("m1"));
    // A type and target not queued before, so it can only be replayed if the drain picks up late
    // arrivals.
    const auto read = m_queue.enqueue(OperationType::markRead, payload(), QStringLiteral("m3"));
    server.open();
    await(std::move(draining));

    // The archive of m2 was queued at the start and is replayed. The unstar and the read of m3
    // wait for another drain, and finishing the star must not take the unstar, queued for the same
    // message, with it.
    EXPECT_EQ(m_mailbox.calls, (QStringList{"setStarred(m1, true)", "move(m2, ARCHIVE)"}));
    EXPECT_EQ(m_queue.pending(), (QList<PendingOperation>{unstar, read}));
}

TEST_F(OpExecutorTest, FilterAcceptingNothingCallsNoProvider)
{
    m_queue.enqueue(OperationType::star, payload(), QStringLiteral("m1"));
    drain([](const PendingOperation&) { return false; });

    EXPECT_TRUE(m_mailbox.calls.isEmpty());
    EXPECT_EQ(m_queue.pending().size(), 1);
}

TEST_F(OpExecutorTest, FailureIsCountedAndTheDrainGoesOn)
{
    // The failing operation is queued first, so the call for m2 proves that a failure does not end
    // the drain.
    m_mailbox.failingIds = {QStringLiteral("m1")};
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m2"));

    drain();

    // The fake records a call even when it fails, so both moves show up.
    EXPECT_EQ(m_mailbox.calls, (QStringList{"move(m1, ARCHIVE)", "move(m2, ARCHIVE)"}));
    ASSERT_EQ(m_queue.pending().size(), 1);
    EXPECT_EQ(m_queue.pending().first().target, QStringLiteral("m1"));
    EXPECT_EQ(m_queue.pending().first().attempts, 1);
}

TEST_F(OpExecutorTest, OperationFailingFiveDrainsIsGivenUp)
{
    m_mailbox.failingIds = {QStringLiteral("m1")};
    m_queue.enqueue(OperationType::markSpam, payload(), QStringLiteral("m1"));

    // Each drain tries the operation once and spends one attempt; the fifth reaches the limit and
    // moves it to the failed list.
    for (int drainCount = 0; drainCount < 5; ++drainCount) {
        drain();
    }
    EXPECT_TRUE(m_queue.pending().isEmpty());
    EXPECT_EQ(m_queue.failed().size(), 1);

    // Nothing is pending any more, so a sixth drain adds no call to the five already made.
    drain();
    EXPECT_EQ(m_mailbox.calls.size(), 5);
}

// Offline, every replay fails for want of a network: nothing was refused, so
// no attempt is spent, and the changes reach the server once it is back.
TEST_F(OpExecutorTest, TransientFailuresSpendNoAttemptSoOfflineChangesAreNeverGivenUp)
{
    m_mailbox.failingIds = {QStringLiteral("m1"), QStringLiteral("m2")};
    m_mailbox.failuresAreTransient = true;
    m_queue.enqueue(OperationType::archive, payload(), QStringLiteral("m1"));
    m_queue.enqueue(OperationType::star, payload(), QStringLiteral("m2"));
    // Eight drains are more than the five attempts allowed, so counted failures would have emptied
    // the pending list by now.
    for (int drainCount = 0; drainCount < 8; ++drainCount) {
        drain();
    }
    ASSERT_EQ(m_queue.pending().size(), 2);
    EXPECT_EQ(m_queue.pending().first().attempts, 0);
    EXPECT_TRUE(m_queue.failed().isEmpty());

    m_mailbox.failingIds.clear();
    drain();

    EXPECT_TRUE(m_queue.pending().isEmpty());
    // Earlier entries come from the failed drains; only the last two belong to the drain that
    // succeeded, still in queue order.
    EXPECT_EQ(m_mailbox.calls.mid(m_mailbox.calls.size() - 2),
              (QStringList{"move(m1, ARCHIVE)", "setStarred(m2, true)"}));
}

TEST_F(OpExecutorTest, OperationSucceedingOnFifthAttemptIsCompleted)
{
    m_mailbox.failingIds = {QStringLiteral("m1")};
    m_queue.enqueue(OperationType::markSpam, payload(), QStringLiteral("m1"));
    // Four failures leave the operation one short of the limit, so it is still pending for the
    // successful fifth try.
    for (int drainCount = 0; drainCount < 4; ++drainCount) {
        drain();
    }
    m_mailbox.failingIds.clear();
    drain();

    EXPECT_TRUE(m_queue.pending().isEmpty());
    EXPECT_TRUE(m_queue.failed().isEmpty());
}

} // namespace
} // namespace ostrel
