// Restoring, paging, the full sync, connecting and the sync timer.

#include "mail_controller_fixture.h"

#include "core/errors/ostrel_exception.h"
#include "features/mail/domain/draft_delivery_statuses.h"

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;

// A coroutine keeps its by-value parameters in its own frame, so the store pointer lives as long
// as the wait. The gate is a plain pointer and must outlive the task.
QCoro::Task<std::shared_ptr<MessageStore>> afterGate(ManualGate* gate, std::shared_ptr<MessageStore> store)
{
    co_await gate->wait();
    co_return store;
}

using RestoreTest = ControllerTest;

TEST_F(RestoreTest, RestoresOnceEvenWhenAskedAgainWhileTheFirstRestoreWaits)
{
    await(m_store->registerAccount(kAnn, QStringLiteral("imap_smtp")));
    ManualGate storeReady;
    // The lambda is not a coroutine itself: it hands its captures to afterGate() as arguments, so
    // the suspended task does not depend on the lambda object still existing.
    MessageStoreSource waitingSource = [gate = &storeReady, store = m_store] { return afterGate(gate, store); };
    MailController gated(MailController::Dependencies{.store = waitingSource,
                                                      .connections = std::make_shared<FakeMailConnections>(m_server),
                                                      .clock = m_clock,
                                                      .timers = m_timers});
    // The task runs at once up to the closed gate and stays there, before it has a store to read
    // from.
    auto first = gated.ensureRestored();
    // The second call returns at once: the flag was set before the first wait.
    await(gated.ensureRestored());
    EXPECT_TRUE(gated.state().value().accounts.isEmpty());

    storeReady.open();
    await(std::move(first));
    EXPECT_EQ(gated.state().value().accounts, QStringList{kAnn});
    EXPECT_TRUE(gated.isSyncScheduled());
}

TEST_F(RestoreTest, WithoutAccountsNothingIsPublishedAndNoSyncIsScheduled)
{
    int published = 0;
    QObject context;
    // A count of 0 at the end also relies on watch() not reporting the current value when it is
    // attached.
    controller().state().watch(&context, [&](const MailState&) { ++published; });

    await(controller().ensureRestored());
    await(controller().sync());

    EXPECT_EQ(published, 0);
    EXPECT_FALSE(state().syncing);
    EXPECT_FALSE(controller().isSyncScheduled());
}

TEST_F(RestoreTest, PagesOfFiftyPerAccountMergedNewestFirst)
{
    // Puts 120 messages one minute apart, from 9:00 to 10:59. Bob's two lie outside that range, at
    // 17:20 and 00:40.
    for (int minute = 0; minute < 120; ++minute) {
        stored(header(kAnn, QStringLiteral("a%1").arg(minute), minute));
    }
    stored(header(kBob, QStringLiteral("b-newest"), 500));
    stored(header(kBob, QStringLiteral("b-oldest"), -500));
    restoreWith({kAnn, kBob});

    // The first page is 50 of Ann's plus both of Bob's, so 52. Bob's oldest is already listed
    // although 70 of Ann's newer messages are not, because the limit counts per account.
    EXPECT_EQ(state().messages.size(), 52);
    EXPECT_EQ(state().messages.first().remoteId, QStringLiteral("b-newest"));
    EXPECT_EQ(state().messages.last().remoteId, QStringLiteral("b-oldest"));
    EXPECT_TRUE(state().hasMore);

    await(controller().loadMore());
    EXPECT_EQ(state().messages.size(), 102);
    EXPECT_TRUE(state().hasMore);

    await(controller().loadMore());
    // The third page brings Ann's last 20, so 120 + 2 = 122, and nothing remains to load.
    EXPECT_EQ(state().messages.size(), 122);
    EXPECT_FALSE(state().hasMore);
}

TEST_F(RestoreTest, ADraftLeftSendingByAnEndedRunIsHeldForTheUser)
{
    // Saved before the restore, because it is the restore that takes a draft marked as sending for
    // one that was cut short.
    await(m_store->saveDraft(LocalDraft{.id = QStringLiteral("d1"), .accountId = kAnn,
                                        .status = draft_statuses::sending, .updatedAt = m_clock->now()}));
    restoreWith({kAnn});

    await(controller().flushOutbox());
    const auto drafts = await(queries().allDrafts());
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first().status, draft_statuses::unconfirmed);
    EXPECT_TRUE(m_server->sent.isEmpty());
}

using SyncTest = ControllerTest;

// The accepted messages come from a sender with a rule, the held ones from a sender without one.
struct ArrivalCase {
    const char* name;
    int accepted;
    int held;
    QStringList notifications;
};

class NewArrivals : public ControllerTest, public ::testing::WithParamInterface<ArrivalCase> { };

TEST_P(NewArrivals, CountOnlyAcceptedMessagesNotShownBefore)
{
    const auto& param = GetParam();
    // Saved before the restore, so it is already in the published list when the sync delivers the
    // same id again.
    stored(header(kAnn, QStringLiteral("old")));
    restoreWith({kAnn});
    acceptSender(kAnn, QStringLiteral("friend@example.net"));
    // Synced again: it was shown already, so it is not new.
    arrives(kAnn, QStringLiteral("old"), QStringLiteral("friend@example.net"));
    for (int index = 0; index < param.accepted; ++index) {
        arrives(kAnn, QStringLiteral("ok%1").arg(index), QStringLiteral("friend@example.net"));
    }
    for (int index = 0; index < param.held; ++index) {
        arrives(kAnn, QStringLiteral("held%1").arg(index), QStringLiteral("stranger@example.net"));
    }

    await(controller().sync());

    // In the first case the server delivers six ids: "old", three accepted and two held. Three
    // count as new, two wait in screening, and the notification says "3 new messages."
    EXPECT_EQ(state().newArrivals, param.accepted);
    EXPECT_EQ(state().screening().size(), param.held);
    EXPECT_FALSE(state().syncing);
    EXPECT_EQ(state().error, std::nullopt);
    // With nothing but held messages the list stays empty: no notification is shown, not even one
    // with a zero.
    EXPECT_EQ(m_notifications->shown, param.notifications);
}

INSTANTIATE_TEST_SUITE_P(Sync, NewArrivals,
                         ::testing::Values(ArrivalCase{"threeAndTwoHeld", 3, 2, {"3 new messages."}},
                                           ArrivalCase{"one", 1, 0, {"One new message."}},
                                           ArrivalCase{"onlyHeld", 0, 2, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncTest, TheFirstFailingAccountIsReportedAndTheOthersStillSync)
{
    restoreWith({kAnn, kBob});
    // The id is announced but no such message is in the mailbox, so fetching it fails for Ann's
    // account alone.
    m_server->mailbox(kAnn).syncResult.newIds.append(QStringLiteral("missing"));
    arrives(kBob, QStringLiteral("b1"), QStringLiteral("carl@example.net"));

    await(controller().sync());

    // The last word is the id from above: the server's text is "no message" followed by the id.
    EXPECT_EQ(state().error, QStringLiteral("Sync failed for ann@example.com: no message missing"));
    EXPECT_EQ(remoteIdsShown(), QStringList{QStringLiteral("b1")});
    EXPECT_FALSE(state().syncing);
}

TEST_F(SyncTest, AFailureOutsideTheAccountPassesStillEndsTheSpinner)
{
    restoreWith({kAnn});
    // Set after the restore, so that it is the sync that runs into the failing read.
    m_store->failing.insert(QStringLiteral("messagesFor"));

    // Unlike a failure within one account, this one reaches the caller as an exception. The state
    // still has to record it and end the syncing flag, and its text names no account.
    EXPECT_THROW(await(controller().sync()), OstrelException);

    EXPECT_FALSE(state().syncing);
    EXPECT_EQ(state().error, QStringLiteral("Sync failed: DatabaseException: disk I/O error"));
}

TEST_F(SyncTest, AnErrorIsClearedByTheNextPublication)
{
    restoreWith({kAnn});
    m_server->offline = true;
    await(controller().sync());
    ASSERT_TRUE(state().error);

    // Opening a message serves here as an ordinary action that publishes a new state.
    await(controller().openMessage(stored(header(kAnn, QStringLiteral("m1")))));
    EXPECT_EQ(state().error, std::nullopt);
}

TEST_F(SyncTest, DueSnoozesWakeAtTheStartOfASync)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // The wake time is already a minute past, yet the message leaves the list; it is the sync that
    // wakes it.
    await(controller().snooze(message, m_clock->now().addSecs(-60)));
    EXPECT_TRUE(state().messages.isEmpty());

    await(controller().sync());
    EXPECT_EQ(remoteIdsShown(), QStringList{QStringLiteral("m1")});
    // The snooze has to be removed as well, or it would come due again at the next sync.
    EXPECT_TRUE(await(store().dueSnoozes(kAnn, m_clock->now())).isEmpty());
}

TEST_F(SyncTest, ATimedTickIsSkippedWhileAnotherSyncRuns)
{
    restoreWith({kAnn});
    ManualGate serverAnswers;
    m_server->holdSync = &serverAnswers;

    auto manual = controller().sync();
    EXPECT_TRUE(state().syncing);
    // This tick falls while the manual sync waits at the gate. The server has recorded no cursor
    // yet, since it does so after the gate.
    m_timers->advance(300s);
    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 0);
    serverAnswers.open();
    await(std::move(manual));
    // One cursor stands for one pass, so the tick was dropped and not queued up behind the manual
    // sync.
    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 1);

    m_server->holdSync = nullptr;
    m_timers->advance(300s);
    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 2);
}

TEST_F(SyncTest, ASecondSyncJoinsThePassUnderWay)
{
    restoreWith({kAnn});
    arrives(kAnn, QStringLiteral("m1"), QStringLiteral("carl@example.net"));
    // The rule makes the message count as a new arrival, so a second pass could show up as a
    // second notification.
    acceptSender(kAnn, QStringLiteral("carl@example.net"));
    ManualGate serverAnswers;
    m_server->holdSync = &serverAnswers;

    auto first = controller().sync();
    // The first pass is still held at the gate, so this call waits for its result and does not
    // start one of its own.
    auto second = controller().sync();
    serverAnswers.open();
    await(std::move(first));
    await(std::move(second));

    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 1);
    EXPECT_EQ(m_notifications->shown, QStringList{QStringLiteral("One new message.")});

    m_server->holdSync = nullptr;
    await(controller().sync());
    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 2) << "a pass after the first ended runs anew";
}

TEST_F(SyncTest, DisposingStopsTheSchedulerAndEndsWaitingWork)
{
    restoreWith({kAnn});
    ASSERT_TRUE(controller().isSyncScheduled());
    ManualGate serverAnswers;
    m_server->holdSync = &serverAnswers;
    auto running = controller().sync();

    controller().dispose();
    EXPECT_FALSE(controller().isSyncScheduled());
    serverAnswers.open();
    // A task still waiting when the controller is disposed ends with this exception, so its caller
    // is not left hanging.
    EXPECT_THROW(await(std::move(running)), TaskScopeDisposed);
    m_timers->advance(600s);
    // The one cursor belongs to the call that was held. Two further intervals of 300 seconds add
    // none, so the timer is really gone.
    EXPECT_EQ(m_server->mailbox(kAnn).cursorsSeen.size(), 1);
}

using ConnectTest = ControllerTest;

TEST_F(ConnectTest, AConnectedAccountIsStoredBackedUpScheduledAndSynced)
{
    // The message is on the server before the account exists, so finding it afterwards proves that
    // connecting ran a first sync.
    arrives(kAnn, QStringLiteral("m1"), QStringLiteral("carl@example.net"));
    await(controller().connectImap(ImapConfig{.email = kAnn, .imapHost = QStringLiteral("imap.example.com"),
                                              .username = kAnn, .password = QStringLiteral("secret")}));

    EXPECT_EQ(state().accounts, QStringList{kAnn});
    EXPECT_EQ(await(store().providerTypeOf(kAnn)), QStringLiteral("imap_smtp"));
    EXPECT_EQ(m_backup->backedUp, QStringList{QStringLiteral("ann@example.com:imap_smtp")});
    EXPECT_TRUE(controller().isSyncScheduled());
    // No rule covers the sender, so the message from that first sync waits in screening.
    EXPECT_EQ(state().screening().size(), 1);
    EXPECT_FALSE(state().syncing);
    EXPECT_EQ(state().error, std::nullopt);
}

TEST_F(ConnectTest, RejectedSettingsEndWithAnErrorAndNoAccount)
{
    await(controller().connectImap(ImapConfig{.email = kAnn, .imapHost = QStringLiteral("imap.example.com"),
                                              .username = kAnn, .password = QStringLiteral("wrong")}));

    EXPECT_TRUE(state().accounts.isEmpty());
    EXPECT_FALSE(state().syncing);
    EXPECT_EQ(state().error, QStringLiteral("Could not connect: LOGIN failed: authentication failed"));
    // The login fails before anything is kept, so there is no backup, no account and no timer to
    // take back.
    EXPECT_TRUE(m_backup->backedUp.isEmpty());
    EXPECT_FALSE(controller().isSyncScheduled());
}

TEST_F(ConnectTest, ThreadOfASyncedMessageIsTheMessageAlone)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // The header names no earlier message, so the thread holds just the message itself.
    EXPECT_EQ(await(queries().threadFor(message)), QList<StoredMessage>{message});
}

} // namespace
} // namespace ostrel::testing
