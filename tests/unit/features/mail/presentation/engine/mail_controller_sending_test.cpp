// Drafts, the delayed send with undo, the immediate send and the outbox.

#include "mail_controller_fixture.h"

#include "core/errors/gmail_api_exception.h"
#include "core/errors/mail_server_exception.h"
#include "core/errors/network_exception.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/presentation/engine/outgoing_mail.h"
#include "support/event_loop_waits.h"

#include <QDir>
#include <QFile>

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;

class SendingTest : public ControllerTest {
protected:
    // Builds the draft without saving it. The signature is off, so the body that goes out is
    // exactly "Hi Carl", and updatedAt is the clock's time at the call.
    LocalDraft draft(const QString& id, const QString& subject = QStringLiteral("Hello"))
    {
        return LocalDraft{.id = id,
                          .accountId = kAnn,
                          .to = {QStringLiteral("carl@example.net")},
                          .subject = subject,
                          .body = QStringLiteral("Hi Carl"),
                          .includeSignature = false,
                          .updatedAt = m_clock->now()};
    }

    // Without a status it returns the account's drafts whatever their state, which is how the
    // tests check that nothing is left behind.
    QList<LocalDraft> drafts(std::optional<QString> status = std::nullopt)
    {
        return await(store().draftsFor(kAnn, status));
    }

    // Follows the order of sending. A message without a subject gives an empty string, so the list
    // stays as long as the list of sent messages.
    QStringList subjectsSent() const
    {
        QStringList subjects;
        for (const auto& message : m_server->sent) {
            subjects.append(message.subject.value_or(QString()));
        }
        return subjects;
    }
};

TEST_F(SendingTest, SendWithoutUndoGoesOutAfterTheDelayAndIsRecorded)
{
    restoreWith({kAnn});
    await(controller().sendLater(draft(QStringLiteral("d1"))));
    const auto queued = drafts(draft_statuses::outbox);
    ASSERT_EQ(queued.size(), 1);
    // The undo window is 10 seconds, and it is stored with the draft as an absolute time.
    EXPECT_EQ(queued.first().sendAfter, m_clock->now().addSecs(10));

    // The clock goes first, because the run that the timer starts compares the send time with the
    // clock. With the clock already at the due time, the empty list after 9999 ms shows that the
    // timer starts the send; the last millisecond completes the 10 seconds.
    m_clock->set(m_clock->now().addSecs(10));
    m_timers->advance(9999ms);
    EXPECT_TRUE(m_server->sent.isEmpty());
    m_timers->advance(1ms);

    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    EXPECT_TRUE(drafts().isEmpty());
    const auto sent = await(store().messagesIn(kAnn, QStringLiteral("SENT")));
    ASSERT_EQ(sent.size(), 1);
    // The sent copy is recorded under "sent-" plus the draft's id, and a body without HTML is
    // recorded with no html value, not an empty one.
    EXPECT_EQ(sent.first().remoteId, QStringLiteral("sent-d1"));
    EXPECT_EQ(await(store().bodyFor(kAnn, QStringLiteral("sent-d1"))),
              (StoredBody{.plainText = QStringLiteral("Hi Carl"), .html = std::nullopt}));
}

// A message queued before the program ended goes at the next start: at once
// when it is due, at its time when it is still in its undo window.
TEST_F(SendingTest, TheNextStartSendsTheOutboxWithoutWaitingForASync)
{
    // The account is registered by hand because restoreWith() would restore at once, before the
    // two drafts are in the store, and a controller restores once.
    await(store().registerAccount(kAnn, QStringLiteral("imap_smtp")));
    await(store().saveDraft(draft(QStringLiteral("d1"), QStringLiteral("Due"))
                                .withStatus(draft_statuses::outbox, m_clock->now(), std::optional(m_clock->now()))));
    await(store().saveDraft(draft(QStringLiteral("d2"), QStringLiteral("Later"))
                                .withStatus(draft_statuses::outbox, m_clock->now(),
                                            std::optional(m_clock->now().addSecs(5)))));

    await(controller().ensureRestored());
    // Lets work that the restore started, but may not have waited for, run to its end before the
    // check.
    settle();
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Due")});
    // "Later" was saved with 5 seconds to go, so the restore has to set a timer for the rest of
    // the window and not for a fresh 10 seconds.
    m_clock->set(m_clock->now().addSecs(5));
    m_timers->advance(5s);
    EXPECT_EQ(subjectsSent(), (QStringList{QStringLiteral("Due"), QStringLiteral("Later")}));
}

TEST_F(SendingTest, QuittingSendsWhatIsStillInItsUndoWindow)
{
    restoreWith({kAnn});
    await(controller().sendLater(draft(QStringLiteral("d1"))));

    // The clock has not moved, so the draft's send time is still 10 seconds ahead; this call sends
    // it regardless.
    await(controller().sendWaitingNow());
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    EXPECT_TRUE(drafts().isEmpty());
    // The timer set by sendLater() may still fire here. It must find no draft left, or the message
    // would go out twice.
    m_timers->advance(10s);
    EXPECT_EQ(m_server->sent.size(), 1);
}

// The outbox timer fires against the clock: early (a coarse system timer may
// fire up to 5 % early), on time, or late (the machine slept).
struct TimerFiring {
    const char* name;
    // The clock's reading when the timer fires, as an offset from the due time; a negative value
    // means the message is not due yet.
    std::chrono::milliseconds clockAtFiring;
};

class OutboxTimerTest : public SendingTest, public ::testing::WithParamInterface<TimerFiring> {};

TEST_P(OutboxTimerTest, AQueuedMessageGoesOutOnceAtItsTimeWithoutASync)
{
    restoreWith({kAnn});
    const QDateTime due = m_clock->now().addSecs(10);
    await(controller().sendLater(draft(QStringLiteral("d1"))));

    const auto offset = GetParam().clockAtFiring;
    // Clock and timers are made to disagree on purpose. In the "early" case the full 10 seconds of
    // timer time pass while the clock stands at 9.74 seconds.
    m_clock->set(due.addMSecs(offset.count()));
    m_timers->advance(10s);
    if (offset < 0ms) {
        EXPECT_TRUE(m_server->sent.isEmpty()) << "not due yet when the timer fired";
        m_clock->set(due);
        // For an offset of -260 ms this advances 260 ms. The early run must have set a new timer
        // for that remainder, or the message would stay in the outbox until something else flushed
        // it.
        m_timers->advance(-offset);
    }
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    // The report is optional, so this has to hold before the next line reads through it.
    ASSERT_TRUE(controller().sendReports().value());
    EXPECT_EQ(controller().sendReports().value()->text(), QStringLiteral("Sent"));

    // Looks for a second send after the first. The sync timer ticks once in 300 seconds, so these
    // 120 seconds after a 10 second window stay clear of it.
    m_clock->set(due.addSecs(120));
    m_timers->advance(120s);
    EXPECT_EQ(m_server->sent.size(), 1);
}

// The last argument turns the case name into part of the test name, where GoogleTest accepts
// letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Firings, OutboxTimerTest,
                         ::testing::Values(TimerFiring{"early", -260ms}, TimerFiring{"onTime", 0ms},
                                           TimerFiring{"late", 5s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendingTest, TwoQueuedMessagesAFewSecondsApartEachGoOutAtItsOwnTime)
{
    restoreWith({kAnn});
    await(controller().sendLater(draft(QStringLiteral("d1"), QStringLiteral("First"))));
    // "First" is due at 10 seconds and "Second", queued at 3, at 13. Queueing the second must not
    // replace or push back the timer of the first.
    m_clock->set(m_clock->now().addSecs(3));
    m_timers->advance(3s);
    await(controller().sendLater(draft(QStringLiteral("d2"), QStringLiteral("Second"))));

    // Now at 3 + 7 = 10 seconds: the first is due and the second has 3 seconds left, so the run
    // has to send one and set a timer for the other.
    m_clock->set(m_clock->now().addSecs(7));
    m_timers->advance(7s);
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("First")});
    m_clock->set(m_clock->now().addSecs(3));
    m_timers->advance(3s);
    EXPECT_EQ(subjectsSent(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

TEST_F(SendingTest, AQueuedMessageThatCannotGoIsReportedWithTheReason)
{
    restoreWith({kAnn});
    // Going offline before the call is no obstacle to queueing, which needs the store and not the
    // server.
    m_server->offline = true;
    await(controller().sendLater(draft(QStringLiteral("d1"))));
    m_clock->set(m_clock->now().addSecs(10));
    m_timers->advance(10s);

    const auto report = controller().sendReports().value();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->draftId, QStringLiteral("d1"));
    // Being offline is a failure that may pass, so the outcome is "queued" and the draft stays in
    // the outbox, although the text shown to the user begins with "Not sent".
    EXPECT_EQ(report->outcome, SendOutcome::queued);
    EXPECT_TRUE(report->text().startsWith(QStringLiteral("Not sent: "))) << report->text().toStdString();
    EXPECT_EQ(drafts(draft_statuses::outbox).size(), 1);
}

TEST_F(SendingTest, UndoWithinTheWindowLeavesADraftWithoutSendTime)
{
    restoreWith({kAnn});
    await(controller().sendLater(draft(QStringLiteral("d1"))));
    m_timers->advance(5s);
    await(controller().cancelSend(kAnn, QStringLiteral("d1")));

    // Passes the original send time on both the clock and the timers, so a timer left over from
    // sendLater() would have had its chance to send the draft.
    m_clock->set(m_clock->now().addSecs(20));
    m_timers->advance(20s);
    EXPECT_TRUE(m_server->sent.isEmpty());
    const auto kept = drafts();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().status, draft_statuses::draft);
    // Undo has to clear the send time as well as the status, so that the draft is an ordinary one
    // again.
    EXPECT_EQ(kept.first().sendAfter, std::nullopt);
}

TEST_F(SendingTest, AQuickReplyOfflineWaitsInTheOutboxAndTheNextSyncSendsIt)
{
    restoreWith({kAnn});
    m_server->offline = true;
    // sendEditor() tries at once, without an undo window, and its result tells the caller that the
    // reply was kept for a later attempt.
    EXPECT_EQ(await(controller().sendEditor(draft(QStringLiteral("r1")))), SendOutcome::queued);
    const auto queued = drafts(draft_statuses::outbox);
    ASSERT_EQ(queued.size(), 1);
    // A draft in the outbox without a send time has nothing to wait for: the next flush takes it,
    // here the one that belongs to the sync.
    EXPECT_EQ(queued.first().sendAfter, std::nullopt);

    m_server->offline = false;
    await(controller().sync());
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(SendingTest, ADraftDueLaterIsSkippedByAFlushAndSentByALaterOne)
{
    restoreWith({kAnn});
    auto later = draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now(),
                                                          std::optional(m_clock->now().addSecs(60)));
    // Saved straight to the store and not through sendLater(), so the explicit flushes are what
    // decides when it goes.
    await(store().saveDraft(later));

    await(controller().flushOutbox());
    EXPECT_TRUE(m_server->sent.isEmpty());
    m_clock->set(m_clock->now().addSecs(60));
    // The clock is exactly at the send time, which already counts as due.
    await(controller().flushOutbox());
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
}

TEST_F(SendingTest, OverlappingFlushesSendADraftOnce)
{
    restoreWith({kAnn});
    await(store().saveDraft(draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now())));
    ManualGate serverAnswers;
    // Holds the server's answer to a send, so the first flush stays suspended in the middle of its
    // attempt while the test does other things.
    m_server->holdSends = &serverAnswers;

    // QCoro tasks start when they are called, so this one has already claimed the draft and
    // reached the gate when the sync begins. The sync's own flush must respect that claim.
    auto timerFlush = controller().flushOutbox();
    auto syncFlush = controller().sync();
    // An undo that comes while the message is on the wire is too late, and says so.
    EXPECT_FALSE(await(controller().cancelSend(kAnn, QStringLiteral("d1"))));
    // The gate has to open before the awaits, since both tasks could otherwise wait on it for
    // good.
    serverAnswers.open();
    await(std::move(timerFlush));
    await(std::move(syncFlush));

    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(SendingTest, AComposeWindowClosedAfterTheSendNeverPutsItBack)
{
    restoreWith({kAnn});
    // This is the copy an open compose window would hold. It still says "outbox" after the stored
    // draft has been sent and deleted.
    const auto open = draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now());
    await(store().saveDraft(open));
    await(controller().flushOutbox());

    // False means the save was refused. Accepting it would put the draft back into the outbox, and
    // the flush below would send it a second time.
    EXPECT_FALSE(await(controller().saveEditorDraft(open)));
    await(controller().flushOutbox());
    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(SendingTest, ADraftDeletedDuringAFailingAttemptStaysDeleted)
{
    restoreWith({kAnn});
    await(store().saveDraft(draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now())));
    ManualGate serverAnswers;
    m_server->holdSends = &serverAnswers;
    // With the gate and the failure both set, the attempt first waits and then fails, which leaves
    // time to delete the draft in between.
    m_server->sendFailure = std::make_exception_ptr(NetworkException(QStringLiteral("Connection reset")));

    auto flushing = controller().flushOutbox();
    // The attempt still has its outcome to write. When it fails, putting the draft back into the
    // outbox must not bring the deleted row to life again.
    await(controller().deleteEditorDraft(kAnn, QStringLiteral("d1")));
    serverAnswers.open();
    await(std::move(flushing));
    EXPECT_TRUE(drafts().isEmpty());

    // The server works again, so an empty list after this flush means there was nothing left to
    // send, not that sending failed.
    m_server->sendFailure = nullptr;
    await(controller().flushOutbox());
    EXPECT_TRUE(m_server->sent.isEmpty());
}

// The claim was made and the program ended before the attempt's outcome was
// written (killed, or the power went): nothing sends it again by itself.
TEST_F(SendingTest, AnAttemptCutShortByTheEndOfTheProgramWaitsForTheUser)
{
    // Registers without restoring, so that the claim below is already in the store when the
    // controller starts, as an earlier run would have left it.
    await(store().registerAccount(kAnn, QStringLiteral("imap_smtp")));
    await(store().saveDraft(draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now())));
    // Claiming directly leaves the draft marked as sending with no attempt behind it. The result
    // must be true, or the rest would test a draft that is still in the outbox.
    ASSERT_TRUE(await(store().claimForSending(kAnn, QStringLiteral("d1"), m_clock->now())));

    await(controller().ensureRestored());
    // Neither the restore nor this explicit flush may send it; the restore turns it into an
    // unconfirmed draft that waits for a decision.
    await(controller().flushOutbox());
    EXPECT_TRUE(m_server->sent.isEmpty());
    const auto held = drafts(draft_statuses::unconfirmed);
    ASSERT_EQ(held.size(), 1);

    // Send anyway: it goes once, with the Message-ID every attempt at it carries.
    await(controller().sendAgain(held.first()));
    // One more flush after the resend checks that the draft does not go out a second time.
    await(controller().flushOutbox());
    ASSERT_EQ(m_server->sent.size(), 1);
    EXPECT_FALSE(m_server->sent.first().messageIdToken.isEmpty());
    // The token can be worked out again from the draft alone, which is what lets separate attempts
    // carry the same Message-ID.
    EXPECT_EQ(m_server->sent.first().messageIdToken, messageIdTokenFor(held.first()));
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(SendingTest, ASentDraftIsNeverSentAgainWhenRecordingAndDeletingFail)
{
    restoreWith({kAnn});
    await(store().saveDraft(draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now())));
    // FlakyStore fails the calls named here. The server accepts the message, but neither the sent
    // copy nor the removal of the draft can be written.
    m_store->failing = {QStringLiteral("upsertMessage"), QStringLiteral("deleteDraft")};

    await(controller().flushOutbox());
    // The draft is still in the store, but its claim keeps this flush from sending it, and also
    // the next one, when the store works again.
    await(controller().flushOutbox());
    m_store->failing.clear();
    await(controller().flushOutbox());

    EXPECT_EQ(subjectsSent(), QStringList{QStringLiteral("Hello")});
    // Still marked as being sent, so a later run holds it for the user.
    EXPECT_EQ(drafts().first().status, draft_statuses::sending);
}

// A send that failed: the failure alone decides whether the draft is held for
// the user (it may have been delivered, or the server refused it for good) or
// waits in the outbox to be sent again.
struct SendFailureCase {
    const char* name;
    // An exception_ptr lets one table hold exceptions of unrelated types; a null one, as set
    // further down, means that sending works.
    std::exception_ptr failure;
    SendOutcome outcome;
};

class FailedSend : public SendingTest, public ::testing::WithParamInterface<SendFailureCase> { };

TEST_P(FailedSend, IsRetriedOnlyWhenTheFailureMayPass)
{
    const auto& param = GetParam();
    restoreWith({kAnn});
    m_server->sendFailure = param.failure;
    const auto queued = draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now());
    await(store().saveDraft(queued));

    // The same failure goes through both routes: d1 by the flush and r1 by the immediate send.
    // Both have to judge it alike, which is why two drafts are expected afterwards.
    await(controller().flushOutbox());
    const auto outcome = await(controller().sendEditor(draft(QStringLiteral("r1"))));

    EXPECT_EQ(outcome, param.outcome);
    // Translates the expected outcome into the status under which both drafts must then be found.
    const QHash<SendOutcome, QString> statuses{{SendOutcome::queued, draft_statuses::outbox},
                                               {SendOutcome::unconfirmed, draft_statuses::unconfirmed},
                                               {SendOutcome::notSent, draft_statuses::notSent}};
    const auto held = drafts(statuses.value(param.outcome));
    ASSERT_EQ(held.size(), 2);
    if (param.outcome == SendOutcome::queued) {
        // A failure that may pass leaves the queued draft equal to what was saved, with no trace
        // of the attempt on it.
        EXPECT_TRUE(drafts().contains(queued));
    }
    for (const auto& each : held) {
        // The server's reason stays with a refused message.
        EXPECT_EQ(each.failure.has_value(), param.outcome == SendOutcome::notSent);
    }

    // The server works again: only what waits in the outbox goes out.
    m_server->sendFailure = nullptr;
    await(controller().flushOutbox());
    // In the "queued" cases d1 and r1 both go out, so two; in the others the drafts wait for the
    // user and the flush sends none.
    EXPECT_EQ(m_server->sent.size(), param.outcome == SendOutcome::queued ? 2 : 0);
}

// The possible delivery outranks the rest: transient with mayHaveBeenDelivered gives
// "unconfirmed", because a retry could deliver twice. Transient alone gives "queued", and a mail
// server error without advice "notSent". The API errors carry no advice here, so the code has to
// decide: 503 is queued and 400 is refused. An exception of a foreign type, such as the
// runtime_error, is queued too.
INSTANTIATE_TEST_SUITE_P(
    Sending, FailedSend,
    ::testing::Values(
        SendFailureCase{"smtpConnectionLostAfterTheMessage",
                        std::make_exception_ptr(MailServerException(
                            QStringLiteral("SMTP sending the message failed on smtp.example.com (connection lost or "
                                           "timed out)."),
                            RetryAdvice{.transient = true, .mayHaveBeenDelivered = true})),
                        SendOutcome::unconfirmed},
        SendFailureCase{"apiSendRequestWentOutAndTheConnectionDropped",
                        std::make_exception_ptr(
                            NetworkException(QStringLiteral("Connection closed"),
                                             RetryAdvice{.transient = true, .mayHaveBeenDelivered = true}, true)),
                        SendOutcome::unconfirmed},
        SendFailureCase{"smtpRefusedTheMessage",
                        std::make_exception_ptr(MailServerException(
                            QStringLiteral("SMTP sending the message failed on smtp.example.com (mailbox "
                                           "unavailable): 550 no such user."))),
                        SendOutcome::notSent},
        SendFailureCase{"smtpLostBeforeTheMessage",
                        std::make_exception_ptr(MailServerException(
                            QStringLiteral("SMTP RCPT TO failed on smtp.example.com (connection lost or timed out)."),
                            RetryAdvice{.transient = true})),
                        SendOutcome::queued},
        SendFailureCase{"apiUnreachable",
                        std::make_exception_ptr(NetworkException(QStringLiteral("Connection refused"))),
                        SendOutcome::queued},
        SendFailureCase{"apiAnsweredWithAServerError",
                        std::make_exception_ptr(GmailApiException(503, QStringLiteral("Backend Error"))),
                        SendOutcome::queued},
        SendFailureCase{"notOneOfOurs", std::make_exception_ptr(std::runtime_error("bad_alloc")),
                        SendOutcome::queued},
        SendFailureCase{"apiRefusedTheMessage",
                        std::make_exception_ptr(GmailApiException(400, QStringLiteral("Invalid To header"))),
                        SendOutcome::notSent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendingTest, AllDraftsOfEveryAccountLatestFirst)
{
    restoreWith({kAnn, kBob});
    auto older = draft(QStringLiteral("d1"));
    auto newer = draft(QStringLiteral("d2"));
    // Both drafts got the same clock time, so the second needs its own later one. The older is
    // also saved first, so returning them in the order of saving would fail the check.
    newer.accountId = kBob;
    newer.updatedAt = m_clock->now().addSecs(5);
    await(controller().saveEditorDraft(older));
    await(controller().saveEditorDraft(newer));
    EXPECT_EQ(await(queries().allDrafts()), (QList<LocalDraft>{newer, older}));

    await(controller().deleteEditorDraft(kBob, QStringLiteral("d2")));
    EXPECT_EQ(await(queries().allDrafts()), QList<LocalDraft>{older});
}

TEST_F(SendingTest, AMessageWhoseFileIsGoneIsNotSentAndSaysWhich)
{
    restoreWith({kAnn});
    auto queued = draft(QStringLiteral("d1")).withStatus(draft_statuses::outbox, m_clock->now());
    // The path lies in the test's temporary directory, where nothing created the file, so reading
    // it is bound to fail.
    queued.attachmentPaths = {QDir(m_files.path()).filePath(QStringLiteral("gone.pdf"))};
    await(store().saveDraft(queued));

    await(controller().flushOutbox());
    EXPECT_TRUE(m_server->sent.isEmpty());
    const auto held = drafts(draft_statuses::notSent);
    ASSERT_EQ(held.size(), 1);
    // The reason names the file without its directory. The draft is held as not sent even though
    // the message did not reach the server.
    EXPECT_EQ(held.first().failure, QStringLiteral("gone.pdf can no longer be read"));
    ASSERT_TRUE(controller().sendReports().value());
    EXPECT_TRUE(controller().sendReports().value()->text().startsWith(
        QStringLiteral("Not sent: gone.pdf can no longer be read.")));
}

TEST_F(SendingTest, ComposeReadsTheFilesAndCopiesForwardedAttachments)
{
    QFile file(QDir(m_files.path()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    // The forwarded message m9 has its attachment listed in the store, while the bytes are on the
    // server under "m9/2", message id and attachment id. Composing has to join the two.
    await(store().saveAttachments(kAnn, QStringLiteral("m9"),
                                  {MailAttachment{.id = QStringLiteral("2"), .filename = QStringLiteral("plan.pdf")}}));
    m_server->attachmentBytes.insert(QStringLiteral("m9/2"), QByteArray("plan"));
    await(store().setSignature(kAnn, QStringLiteral("<b>Ann</b>")));

    auto forward = draft(QStringLiteral("f1"));
    forward.attachmentPaths = {file.fileName()};
    forward.forwardOf = QStringLiteral("m9");
    forward.includeSignature = true;
    // Composing needs a provider to fetch the forwarded bytes; the draft's own files are read from
    // disk.
    std::shared_ptr<MailProvider> provider = FakeMailConnections(m_server).providerFor(kAnn, QStringLiteral("imap_smtp"));

    const auto message = await(composeLocal(m_store, forward, provider));

    // The draft's own files come first, named without their directory, then the forwarded ones.
    EXPECT_EQ(message.attachments, (QList<DraftAttachmentData>{{QStringLiteral("notes.txt"), QByteArray("notes")},
                                                               {QStringLiteral("plan.pdf"), QByteArray("plan")}}));
    // The HTML signature loses its tags in the plain text. It follows a line of two hyphens and a
    // space, the usual mark by which mail programs recognise a signature.
    EXPECT_EQ(message.plainText, QStringLiteral("Hi Carl\n\n-- \nAnn"));
}

TEST_F(SendingTest, TheRecordedPreviewIsOneLineOfAtMost140Characters)
{
    auto longOne = draft(QStringLiteral("d1"));
    // Sixty times five characters make 300, well above the limit of 140, with a line break after
    // each word that has to become a space.
    longOne.body = QString(QStringLiteral("word\n")).repeated(60);
    longOne.to.append(QStringLiteral("dora@example.org"));
    const auto header = sentHeaderFor(longOne, m_clock->now());
    EXPECT_EQ(header.preview->size(), 140);
    EXPECT_FALSE(header.preview->contains(QLatin1Char('\n')));
    // A sent message shows its recipients where a received one shows its sender.
    EXPECT_EQ(header.fromDisplay, QStringLiteral("To: carl@example.net, dora@example.org"));
    EXPECT_TRUE(header.isRead);
    EXPECT_EQ(header.screeningState, screening_states::accepted);

    auto shortOne = draft(QStringLiteral("d2"));
    // The outer spaces go and the line break becomes one space; a text below the limit is not
    // padded.
    shortOne.body = QStringLiteral("  short\nreply  ");
    EXPECT_EQ(sentHeaderFor(shortOne, m_clock->now()).preview, QStringLiteral("short reply"));
}

} // namespace
} // namespace ostrel::testing
