// Actions on messages: the local change, the queued server change, its replay.

#include "mail_controller_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace ostrel::testing {
namespace {

using ActionTest = ControllerTest;

// One user action with its expected local and server results. Both EachAction tests run every row,
// once with the server offline and once with its answer held back, so a row has to be true in
// both.
struct ActionCase {
    const char* name;
    // Takes the controller as an argument because the table is built without a fixture; each test
    // passes in its own.
    std::function<QCoro::Task<void>(MailController&, StoredMessage)> act;
    QString folder;       // where the store files the message afterwards
    QString serverCall;   // what the replay asks of the server
    // True where the message stays in or returns to the inbox, false where the action takes it out
    // of the shown list.
    bool stillListed;
};

class EachAction : public ControllerTest, public ::testing::WithParamInterface<ActionCase> { };

TEST_P(EachAction, ChangesTheStoreQueuesTheServerChangeAndReplaysIt)
{
    const auto& param = GetParam();
    // Stored before restoreWith, so that the controller finds the message when it loads its list.
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});

    m_server->offline = true;
    await(param.act(controller(), message));
    // Offline: the change is local and waits; a server out of reach spends
    // none of its attempts.
    EXPECT_EQ(await(store().messagesIn(kAnn, param.folder)).size(), 1);
    EXPECT_EQ(remoteIdsShown().contains(QStringLiteral("m1")), param.stillListed);
    ASSERT_EQ(controller().pendingOperations().size(), 1);
    EXPECT_EQ(controller().pendingOperations().first().attempts, 0);

    // The next action on the account replays it.
    m_server->offline = false;
    // Uses another message on purpose: changes to the same message can replace each other in the
    // queue, which would hide whether the first was replayed. This call reaches the server too, so
    // the next line looks for the expected call among several.
    await(controller().setRead(stored(header(kAnn, QStringLiteral("m2"))), true));
    EXPECT_TRUE(m_server->mailbox(kAnn).calls.contains(param.serverCall));
    EXPECT_TRUE(controller().pendingOperations().isEmpty());
}

// The server holds its answer: the action is already shown, its replay waits
// behind it.
TEST_P(EachAction, ShowsItsChangeWhileTheServerHoldsItsAnswer)
{
    const auto& param = GetParam();
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // The mailbox keeps just a pointer to this local gate, so the gate must outlive the calls that
    // wait on it.
    ManualGate serverAnswers;
    m_server->mailbox(kAnn).holdChanges = &serverAnswers;

    // This returns while the gate is still closed, which shows that the action's task does not
    // wait for the server's answer.
    await(param.act(controller(), message));

    EXPECT_EQ(remoteIdsShown().contains(QStringLiteral("m1")), param.stillListed);
    EXPECT_EQ(await(store().messagesIn(kAnn, param.folder)).size(), 1);
    EXPECT_EQ(m_server->mailbox(kAnn).calls, QStringList{param.serverCall}) << "asked, not answered yet";
    // The entry stays queued until the server has answered, though the request is already out.
    EXPECT_EQ(controller().pendingOperations().size(), 1);

    // Opening the gate lets the waiting replay run to its end before open returns, so the queue
    // can be checked without another await.
    serverAnswers.open();
    EXPECT_TRUE(controller().pendingOperations().isEmpty());
    EXPECT_TRUE(await(store().pendingOperations()).isEmpty());
}

// Spam is filed locally under TRASH like a delete, but the server gets a call of its own. The
// fixture's messages start unread, so the unread row shows that setting a flag to the value it
// already has is still sent. The restore row needs no earlier delete, because the folder to
// restore from is an argument.
INSTANTIATE_TEST_SUITE_P(
    Actions, EachAction,
    ::testing::Values(
        ActionCase{"archive", [](MailController& c, StoredMessage m) { return c.archive(m); }, "ARCHIVE",
                   "move(m1, ARCHIVE)", false},
        ActionCase{"delete", [](MailController& c, StoredMessage m) { return c.deleteMessage(m); }, "TRASH",
                   "deleteMessage(m1)", false},
        ActionCase{"spam", [](MailController& c, StoredMessage m) { return c.reportSpam(m); }, "TRASH",
                   "markSpam(m1)", false},
        ActionCase{"star", [](MailController& c, StoredMessage m) { return c.toggleStar(m); }, "INBOX",
                   "setStarred(m1, true)", true},
        ActionCase{"unread", [](MailController& c, StoredMessage m) { return c.setRead(m, false); }, "INBOX",
                   "markRead(m1, false)", true},
        ActionCase{"restoreFromTrash",
                   [](MailController& c, StoredMessage m) { return c.restore(m, QStringLiteral("TRASH")); }, "INBOX",
                   "restoreToInbox(m1, TRASH, <m1@example.net>)", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, OpeningShowsTheStoredBodyWhileTheServerHoldsTheReadMark)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    // With a body already in the store, opening has something to show without the server.
    await(store().saveBody(kAnn, QStringLiteral("m1"), QStringLiteral("Stored body")));
    restoreWith({kAnn});
    ManualGate serverAnswers;
    m_server->mailbox(kAnn).holdChanges = &serverAnswers;

    const auto body = await(controller().openMessage(message));

    ASSERT_TRUE(body);
    EXPECT_EQ(body->plainText, QStringLiteral("Stored body"));
    // The count drops at once, while the server still holds its answer to the read mark.
    EXPECT_EQ(state().unreadCount, 0);
    serverAnswers.open();
    EXPECT_EQ(m_server->mailbox(kAnn).calls, QStringList{QStringLiteral("markRead(m1, true)")});
}

// Changes made offline go out without waiting for the user's next action.
TEST_F(ActionTest, QueuedChangesGoOutWithTheNextSyncAndAtTheNextStart)
{
    const auto first = stored(header(kAnn, QStringLiteral("m1")));
    const auto second = stored(header(kAnn, QStringLiteral("m2")));
    restoreWith({kAnn});
    m_server->offline = true;
    await(controller().archive(first));

    m_server->offline = false;
    await(controller().sync());
    EXPECT_EQ(m_server->mailbox(kAnn).calls, QStringList{QStringLiteral("move(m1, ARCHIVE)")});

    m_server->offline = true;
    await(controller().archive(second));
    m_server->offline = false;
    // Replacing the controller stands for a restart: the new one knows of the queued archive just
    // through the store.
    m_controller = makeController();
    await(controller().ensureRestored());
    // The move of m1 appears once, so the start did not repeat what the sync had already
    // delivered.
    EXPECT_EQ(m_server->mailbox(kAnn).calls,
              (QStringList{QStringLiteral("move(m1, ARCHIVE)"), QStringLiteral("move(m2, ARCHIVE)")}));
    EXPECT_TRUE(await(store().pendingOperations()).isEmpty());
}

// The local change and its queued replay are stored together or not at all.
TEST_F(ActionTest, AStoreThatFailsKeepsNeitherTheChangeNorItsReplay)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // One name is enough, because the folder change and its queued replay are written by a single
    // store call.
    m_store->failing.insert(QStringLiteral("writeChanges"));

    EXPECT_ANY_THROW(await(controller().archive(message)));
    EXPECT_TRUE(await(store().messagesIn(kAnn, QStringLiteral("ARCHIVE"))).isEmpty());
    // The controller's own list must stay empty as well, or it would send a change that the store
    // does not have.
    EXPECT_TRUE(controller().pendingOperations().isEmpty());

    m_store->failing.clear();
    // An action drains the whole queue of its account, so a trace of the failed archive would show
    // up here as a second call.
    await(controller().toggleStar(stored(header(kAnn, QStringLiteral("m2")))));
    EXPECT_EQ(m_server->mailbox(kAnn).calls, QStringList{QStringLiteral("setStarred(m2, true)")});
}

TEST_F(ActionTest, ReadThenUnreadOfflineLeavesOnlyTheUnread)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    m_server->offline = true;

    await(controller().setRead(message, true));
    await(controller().setRead(message, false));

    // The later flag replaces the earlier one for the same message: two actions leave one entry,
    // and the server is asked once for the final state.
    ASSERT_EQ(controller().pendingOperations().size(), 1);
    EXPECT_EQ(controller().pendingOperations().first().type, OperationType::markUnread);
}

// The server must end where the local copy is: deleted, not restored. The
// stored queue follows, so a restart replays the same order.
TEST_F(ActionTest, DeleteRestoreDeleteOfflineReplaysInTheOrderThatEndsDeleted)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    m_server->offline = true;

    await(controller().deleteMessage(message));
    await(controller().restore(message, QStringLiteral("TRASH")));
    await(controller().deleteMessage(message));

    QList<OperationType> types;
    // Read from the store, not from the controller, because this is the order a restart will load.
    for (const auto& operation : await(store().pendingOperations())) {
        types.append(operation.type);
    }
    // Three actions leave two entries, the restore being queued as a move. The second delete
    // stands after it; had it kept the place of the first, the replay would be delete, then
    // restore, and the message would end in the inbox.
    EXPECT_EQ(types, (QList<OperationType>{OperationType::move, OperationType::deleteMessage}));

    // Restarted while still offline, so the start cannot deliver the queue and the order has to
    // survive the reload.
    m_controller = makeController();
    await(controller().ensureRestored());
    m_server->offline = false;
    await(controller().setRead(stored(header(kAnn, QStringLiteral("m2"))), true));

    EXPECT_EQ(m_server->mailbox(kAnn).calls,
              (QStringList{QStringLiteral("restoreToInbox(m1, TRASH, <m1@example.net>)"),
                           QStringLiteral("deleteMessage(m1)"), QStringLiteral("markRead(m2, true)")}));
    EXPECT_EQ(await(store().messagesIn(kAnn, QStringLiteral("TRASH"))).size(), 1);
}

TEST_F(ActionTest, TwoDrainsOfOneAccountTakeTurnsSoNothingIsReplayedTwice)
{
    const auto first = stored(header(kAnn, QStringLiteral("m1")));
    const auto second = stored(header(kAnn, QStringLiteral("m2")));
    restoreWith({kAnn});
    ManualGate serverAnswers;
    m_server->mailbox(kAnn).holdChanges = &serverAnswers;

    // QCoro tasks start running when they are created, so both actions are under way before either
    // is awaited, and their drains meet at the closed gate.
    auto archiving = controller().archive(first);
    auto deleting = controller().deleteMessage(second);
    serverAnswers.open();
    // A task can be moved but not copied, hence the std::move.
    await(std::move(archiving));
    await(std::move(deleting));

    // The exact list rules out a repeat: each change is sent once, in the order of the actions.
    EXPECT_EQ(m_server->mailbox(kAnn).calls,
              (QStringList{QStringLiteral("move(m1, ARCHIVE)"), QStringLiteral("deleteMessage(m2)")}));
}

TEST_F(ActionTest, QueuedChangesSurviveARestart)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    m_server->offline = true;
    await(controller().archive(message));

    // A new run over the same store.
    m_controller = makeController();
    // The server is still offline at this start, so nothing goes out yet. The star below then
    // triggers the replay, and the older archive must go first.
    await(controller().ensureRestored());
    m_server->offline = false;
    await(controller().toggleStar(stored(header(kAnn, QStringLiteral("m2")))));

    EXPECT_EQ(m_server->mailbox(kAnn).calls,
              (QStringList{QStringLiteral("move(m1, ARCHIVE)"), QStringLiteral("setStarred(m2, true)")}));
    EXPECT_TRUE(await(store().pendingOperations()).isEmpty());
}

TEST_F(ActionTest, TheUnreadCountAndMarkAllReadCoverTheWholeInboxNotTheLoadedPage)
{
    // Ten more than one page, so a count or a mark taken from the loaded messages alone would come
    // out ten short.
    const int unread = MailController::kPageSize + 10;
    for (int i = 0; i < unread; ++i) {
        stored(header(kAnn, QStringLiteral("m%1").arg(i), i));
    }
    // A message still waiting for screening is stored too, but it adds nothing to the unread count
    // and gets no read mark.
    stored(header(kAnn, QStringLiteral("held"), 0, screening_states::pending));
    restoreWith({kAnn});
    EXPECT_EQ(state().messages.size(), MailController::kPageSize) << "one page is loaded";
    EXPECT_EQ(state().unreadCount, unread);

    await(controller().markAllRead());

    EXPECT_EQ(state().unreadCount, 0);
    // One call for each unread message, including the ten that were not loaded and excluding the
    // held one.
    EXPECT_EQ(m_server->mailbox(kAnn).calls.size(), unread);
    EXPECT_TRUE(await(store().unreadInboxIds(kAnn)).isEmpty());
}

TEST_F(ActionTest, MarkAllReadMarksTheInboxAndDrainsEveryAccountOnce)
{
    stored(header(kAnn, QStringLiteral("a1")));
    stored(header(kBob, QStringLiteral("b1")));
    // Without this message the test could not tell whether held mail is left alone; Bob's single
    // expected call shows that it is.
    stored(header(kBob, QStringLiteral("held"), 0, screening_states::pending));
    restoreWith({kAnn, kBob});

    await(controller().markAllRead());

    EXPECT_EQ(state().unreadCount, 0);
    EXPECT_EQ(m_server->mailbox(kAnn).calls, QStringList{QStringLiteral("markRead(a1, true)")});
    EXPECT_EQ(m_server->mailbox(kBob).calls, QStringList{QStringLiteral("markRead(b1, true)")});
}

TEST_F(ActionTest, SnoozeAndSpamTakeOnlyThatAccountsMessageOutOfTheList)
{
    // Both accounts hold a message with the same remote id, so removing by remote id alone would
    // also take Bob's copy out of the list.
    const auto annsCopy = stored(header(kAnn, QStringLiteral("same")));
    stored(header(kBob, QStringLiteral("same")));
    const auto spam = stored(header(kBob, QStringLiteral("spam")));
    restoreWith({kAnn, kBob});

    await(controller().snooze(annsCopy, m_clock->now().addDays(1)));
    await(controller().reportSpam(spam));

    // Of three messages, the snooze removes Ann's and the spam report removes one of Bob's, which
    // leaves Bob's copy.
    ASSERT_EQ(state().messages.size(), 1);
    EXPECT_EQ(state().messages.first().accountId, kBob);
    EXPECT_EQ(state().messages.first().remoteId, QStringLiteral("same"));
    EXPECT_EQ(await(store().messagesIn(kAnn, QStringLiteral("SNOOZED"))).size(), 1);
}

TEST_F(ActionTest, OpeningFallsBackToThePreviewThenFetchesAndStoresOnceOnline)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // The store has just the message's header data, while the full text and the attachment exist
    // on the server. The reference lets the lines below fill in the server's copy.
    auto& full = m_server->mailbox(kAnn).add(QStringLiteral("m1"), QStringLiteral("carl@example.net"));
    full.plainText = QStringLiteral("Whole body");
    full.html = QStringLiteral("<p>Whole body</p>");
    full.attachments = {MailAttachment{.id = QStringLiteral("2"), .filename = QStringLiteral("a.pdf")}};

    m_server->offline = true;
    auto body = await(controller().openMessage(message));
    EXPECT_EQ(body, (StoredBody{.plainText = QStringLiteral("Preview of m1"), .html = std::nullopt}));
    // The preview is shown but not saved. Saved, it would count as the stored body, and the later
    // opening would have no reason to fetch the whole one.
    EXPECT_EQ(await(store().bodyFor(kAnn, QStringLiteral("m1"))), std::nullopt);
    // The read mark is local, so it is set even though the body could not be fetched.
    EXPECT_TRUE(state().messages.first().isRead);

    m_server->offline = false;
    body = await(controller().openMessage(message));
    EXPECT_EQ(body, (StoredBody{.plainText = QStringLiteral("Whole body"), .html = QStringLiteral("<p>Whole body</p>")}));
    // The fetched body is now in the store and equals what was shown, HTML included.
    EXPECT_EQ(await(store().bodyFor(kAnn, QStringLiteral("m1"))), body);
    EXPECT_EQ(await(store().attachmentsFor(kAnn, QStringLiteral("m1"))).size(), 1);
}

struct DecisionCase {
    const char* name;
    bool accept;
    bool wholeDomain;
    bool signedIn;
    // The rule expected from decide and in the store, with its value already normalized.
    SenderRule rule;
    QString state;
};

class Decisions : public ControllerTest, public ::testing::WithParamInterface<DecisionCase> { };

TEST_P(Decisions, MakeTheRuleMoveTheMessageAndPushOnlyWhenSignedIn)
{
    const auto& param = GetParam();
    auto held = header(kAnn, QStringLiteral("m1"), 0, screening_states::pending);
    held.fromAddress = QStringLiteral(" Carl@Example.NET ");
    stored(held);
    restoreWith({kAnn});
    m_publisher->signedIn = param.signedIn;

    // The returned rule is kept because undoDecision needs it to know which one to delete.
    const auto rule = await(controller().decide(held, param.accept, param.wholeDomain));

    EXPECT_EQ(rule, param.rule);
    EXPECT_EQ(await(store().senderRules(kAnn)), QList<SenderRule>{param.rule});
    EXPECT_EQ(state().messages.first().screeningState, param.state);
    if (param.signedIn) {
        const SenderRuleUpload upload{.accountRef = kAnn,
                                      .ruleType = ruleTypeName(param.rule.ruleType),
                                      .normalizedValue = param.rule.normalizedValue,
                                      .action = param.accept ? QStringLiteral("accept") : QStringLiteral("block")};
        // The outer list has one entry per push and the inner one the rules in it, so this expects
        // one push with one rule.
        EXPECT_EQ(m_publisher->pushes, QList<QList<SenderRuleUpload>>{{upload}});
    } else {
        EXPECT_TRUE(m_publisher->pushes.isEmpty());
    }

    // Undoing removes the local rule and puts the message back into screening.
    await(controller().undoDecision(held, rule));
    EXPECT_TRUE(await(store().senderRules(kAnn)).isEmpty());
    EXPECT_EQ(state().screening().size(), 1);
    // Undoing sends nothing more: the count stays at the one push of the decision, or at zero when
    // signed out.
    EXPECT_EQ(m_publisher->pushes.size(), param.signedIn ? 1 : 0);
}

// The signed-out rows expect the same kind of local rule and message state as the signed-in ones,
// so a decision does not depend on the upload.
INSTANTIATE_TEST_SUITE_P(
    Screening, Decisions,
    ::testing::Values(DecisionCase{"acceptAddressSignedIn", true, false, true,
                                   SenderRule{RuleType::address, "carl@example.net", SenderAction::accept, 0},
                                   "accepted"},
                      DecisionCase{"blockDomainSignedIn", false, true, true,
                                   SenderRule{RuleType::domain, "example.net", SenderAction::block, 0}, "blocked"},
                      DecisionCase{"acceptAddressSignedOut", true, false, false,
                                   SenderRule{RuleType::address, "carl@example.net", SenderAction::accept, 0},
                                   "accepted"},
                      DecisionCase{"blockAddressSignedOut", false, false, false,
                                   SenderRule{RuleType::address, "carl@example.net", SenderAction::block, 0},
                                   "blocked"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, SavedAttachmentsStayInTheAccountsFolderAndAreWrittenWhole)
{
    const auto message = stored(header(kAnn, QStringLiteral("m1")));
    restoreWith({kAnn});
    // The key joins the message id and the attachment id with a slash.
    m_server->attachmentBytes.insert(QStringLiteral("m1/2"), QByteArray("%PDF-1.7 bytes"));
    // Computed here from the account id, as the folder name is the hex SHA-256 that
    // AttachmentDirectoryName checks against a fixed value.
    const auto accountFolder = QDir(m_files.path())
                                   .filePath(QStringLiteral("attachments/") +
                                             QString::fromLatin1(QCryptographicHash::hash(
                                                 kAnn.toUtf8(), QCryptographicHash::Sha256).toHex()));

    // The name tries to climb out of the folder. Each ".." and each "/" becomes one underscore, so
    // "../../" gives four, and the slash after "etc" and the colon give one each:
    // "____etc_pass_wd".
    auto fetched = await(controller().fetchAttachment(
        message, MailAttachment{.id = QStringLiteral("2"), .filename = QStringLiteral("../../etc/pass:wd")}));
    EXPECT_EQ(fetched.runnableKind, std::nullopt);
    // The fetched attachment is handed over and not used again here.
    const auto path = await(controller().saveAttachmentToOpen(std::move(fetched)));

    EXPECT_EQ(path, QDir(accountFolder).filePath(QStringLiteral("____etc_pass_wd")));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.7 bytes"));
    // Nothing else was written: no temporary file is left beside it.
    EXPECT_EQ(QDir(accountFolder).entryList(QDir::Files), QStringList{QStringLiteral("____etc_pass_wd")});
}

} // namespace
} // namespace ostrel::testing
