// The queued server changes every MessageStore keeps across a restart.

#include "support/await.h"
#include "support/message_store_kinds.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Builds an operation directly, without a queue, so that a test can pick ids and attempt counts
// freely.
PendingOperation operation(const QString& id, OperationType type, const QString& target, int attempts = 0)
{
    QVariantMap payload{{payload_keys::account, QStringLiteral("ann@example.com")}};
    return PendingOperation{.id = id, .type = type, .target = target, .payload = payload, .attempts = attempts};
}

// Runs every test once for each store kind that messageStoreKinds returns, so all of them must
// keep the same contract. SetUp makes a new harness for each test.
class PendingOperationsStore : public ::testing::TestWithParam<testing::MessageStoreKind> {
protected:
    void SetUp() override { m_harness = GetParam().make(); }
    MessageStore& store() { return m_harness->store(); }
    // Leaves the message changes empty so that only the queue part is written, and waits for it,
    // so successive writes have a definite order.
    void write(PendingOperationsWrite queue) { await(store().writeChanges({}, std::move(queue))); }

private:
    std::unique_ptr<testing::MessageStoreHarness> m_harness;
};

TEST_P(PendingOperationsStore, KeepsPendingOperationsInTheOrderFirstSavedWithEveryField)
{
    // Ids that sort the other way round: the order is the order of saving.
    auto restore = operation(QStringLiteral("op-2"), OperationType::move, QStringLiteral("m2"));
    restore.payload.insert(payload_keys::mailbox, QStringLiteral("INBOX"));
    restore.payload.insert(payload_keys::from, QStringLiteral("TRASH"));
    // The quote and angle brackets must come back unchanged, whatever form the store keeps the
    // payload in.
    restore.payload.insert(payload_keys::rfcMessageId, QStringLiteral("<a\"b@example.net>"));
    const auto archive = operation(QStringLiteral("op-1"), OperationType::archive, QStringLiteral("m1"), 2);
    auto trash = operation(QStringLiteral("op-0"), OperationType::deleteMessage, QStringLiteral("m0"));

    // One write per operation, so the expected order comes from separate saves and not from
    // positions in one list.
    write({.pending = {restore}});
    write({.pending = {archive}});
    write({.pending = {trash}});
    // Saving again (one more attempt) keeps the place.
    restore.attempts = 3;
    // A store that deleted and inserted the row again would put this operation last; it must stay
    // first and take the new attempt count.
    write({.pending = {restore}});

    EXPECT_EQ(await(store().pendingOperations()), (QList<PendingOperation>{restore, archive, trash}));
}

TEST_P(PendingOperationsStore, DeletedAndFailedOperationsAreNotReadBack)
{
    const auto done = operation(QStringLiteral("op-a"), OperationType::markRead, QStringLiteral("m1"));
    const auto givenUp = operation(QStringLiteral("op-b"), OperationType::star, QStringLiteral("m2"), 5);
    const auto waiting = operation(QStringLiteral("op-c"), OperationType::markSpam, QStringLiteral("m3"));
    for (const auto& each : {done, givenUp, waiting}) {
        write({.pending = {each}});
    }

    // Both operations were saved as pending before, so this has to take them out again. The
    // unknown id in removed must not upset the write.
    write({.failed = {givenUp}, .removed = {done.id, QStringLiteral("op-unknown")}});

    EXPECT_EQ(await(store().pendingOperations()), QList<PendingOperation>{waiting});
}

TEST_P(PendingOperationsStore, EveryOperationTypeRoundTrips)
{
    // Written out by hand: a new operation type is covered only once it is added here.
    const QList<OperationType> types{OperationType::markRead, OperationType::markUnread,    OperationType::star,
                                     OperationType::unstar,   OperationType::archive,       OperationType::move,
                                     OperationType::deleteMessage, OperationType::markSpam};
    QList<PendingOperation> saved;
    for (int index = 0; index < types.size(); ++index) {
        // The index goes into id and target, so a mixed-up or reordered operation cannot compare
        // equal.
        saved.append(operation(QStringLiteral("op-%1").arg(index), types.at(index), QStringLiteral("m%1").arg(index)));
        write({.pending = {saved.last()}});
    }
    EXPECT_EQ(await(store().pendingOperations()), saved);
}

INSTANTIATE_TEST_SUITE_P(Stores, PendingOperationsStore, ::testing::ValuesIn(testing::messageStoreKinds()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
