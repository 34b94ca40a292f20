// The compose window's fields and sending: replies, the sender list and its
// signatures, sending with undo.

#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "features/composer/domain/send_check.h"
#include "features/composer/presentation/composer_form.h"
#include "features/mail/data/store/database_message_store.h"
#include "support/event_loop_waits.h"
#include "support/temp_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::await;
using testing::ComposerSheetTest;
using testing::kAnn;
using testing::kBob;
using testing::kCarl;
using testing::replySeed;
using testing::settle;

TEST_F(ComposerSheetTest, AReplyStartsAboveTheQuotationAndKeepsItsThreading)
{
    connect({kAnn});
    auto* sheet = open(std::nullopt, replySeed());
    auto& form = *sheet->form();
    EXPECT_EQ(form.title()->text(), QStringLiteral("Reply"));
    EXPECT_EQ(form.to()->text(), QStringLiteral("zoe@example.test"));
    // Two line breaks stand before the quotation and the cursor is at 0, so what the user types
    // lands above the quoted text.
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("\n\n") + replySeed().quoted);
    EXPECT_EQ(form.body()->textCursor().position(), 0);

    // Closed untouched, the reply is still stored, and the ids that tie it to its thread have to
    // pass from the seed through the window into the draft.
    await(sheet->dismiss());
    const auto saved = drafts();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().kind, DraftKind::reply);
    EXPECT_EQ(saved.first().inReplyTo, QStringLiteral("m-1"));
    EXPECT_EQ(saved.first().rfcReferences, QStringList {QStringLiteral("<m1@example.test>")});
}

TEST_F(ComposerSheetTest, TheFromListShowsOnlyWithSeveralMailboxesAndSignaturesFollowTheSender)
{
    connect({kAnn, kBob, kCarl}, {{kBob, QStringLiteral("<b>Bob</b><br>Sales")}});
    auto* sheet = open();
    auto& form = *sheet->form();
    EXPECT_TRUE(form.fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->sender(), kAnn);
    EXPECT_FALSE(form.signatureRow()->isVisibleTo(sheet)) << "Ann has no signature";

    form.from()->setCurrentIndex(1);
    // QComboBox emits activated() only when a user picks an entry, not on setCurrentIndex(), so
    // the signal is sent by hand to play the user's choice.
    Q_EMIT form.from()->activated(1);
    settle();
    EXPECT_EQ(sheet->sender(), kBob);
    ASSERT_TRUE(form.signatureRow()->isVisibleTo(sheet));
    // The label shows the signature's first line without markup: "<b>Bob</b><br>Sales" becomes
    // "Bob".
    EXPECT_EQ(form.signatureText()->text(), QStringLiteral("Include signature · Bob"));

    type(form.subject(), QStringLiteral("Hi"));
    await(sheet->dismiss());
    // The draft is looked up under Bob, since the chosen sender decides which mailbox it is stored
    // in.
    ASSERT_EQ(drafts(kBob).size(), 1);
    EXPECT_TRUE(drafts(kBob).first().includeSignature);
}

// What the window answers or reopens belongs to a mailbox: it goes out from
// that one; only when that mailbox is gone does the first one stand in.
struct SenderCase {
    const char* name;
    // Replies and forwards enter through a seed, drafts and outbox entries through a stored
    // message, so both ways of opening have to respect the owner.
    enum Opened { fresh, reply, forward, draft, outboxEntry } opened;
    // Not read for a fresh message, which belongs to no mailbox yet.
    QString owner;
    QString sender;
};

class SenderChoice : public ComposerSheetTest, public ::testing::WithParamInterface<SenderCase> { };

TEST_P(SenderChoice, IsTheMailboxTheMessageBelongsTo)
{
    const auto& param = GetParam();
    // Carl is left out on purpose: a message of his is the case of a mailbox that is gone.
    connect({kAnn, kBob});
    ComposerSheet* sheet = nullptr;
    switch (param.opened) {
    case SenderCase::fresh:
        sheet = open();
        break;
    case SenderCase::reply:
    case SenderCase::forward: {
        auto seed = replySeed();
        seed.kind = param.opened == SenderCase::reply ? DraftKind::reply : DraftKind::forward;
        seed.accountId = param.owner;
        sheet = open(std::nullopt, seed);
        break;
    }
    case SenderCase::draft:
    case SenderCase::outboxEntry: {
        auto stored = testing::storedDraft(
            param.opened == SenderCase::draft ? draft_statuses::draft : draft_statuses::outbox);
        stored.accountId = param.owner;
        sheet = open(stored);
        break;
    }
    }
    EXPECT_EQ(sheet->sender(), param.sender);
    // The value the sheet will send with and the entry the user sees must agree, so both are
    // checked.
    EXPECT_EQ(sheet->form()->from()->currentText(), param.sender);
}

// For example, draftOfSecond opens a draft owned by Bob and expects Bob although Ann comes first,
// while draftOfAMailboxThatIsGone is owned by Carl, who is not connected, and falls back to Ann.
INSTANTIATE_TEST_SUITE_P(Opened, SenderChoice,
    ::testing::Values(SenderCase {"newMessage", SenderCase::fresh, QString(), kAnn},
        SenderCase {"replyToFirst", SenderCase::reply, kAnn, kAnn},
        SenderCase {"replyToSecond", SenderCase::reply, kBob, kBob},
        SenderCase {"forwardOfSecond", SenderCase::forward, kBob, kBob},
        SenderCase {"draftOfFirst", SenderCase::draft, kAnn, kAnn},
        SenderCase {"draftOfSecond", SenderCase::draft, kBob, kBob},
        SenderCase {"outboxEntryOfSecond", SenderCase::outboxEntry, kBob, kBob},
        SenderCase {"draftOfAMailboxThatIsGone", SenderCase::draft, kCarl, kAnn}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerSheetTest, AReopenedDraftClosedUneditedStaysWithItsMailbox)
{
    connect({kAnn, kBob});
    auto stored = testing::storedDraft();
    stored.accountId = kBob;
    await(store->saveDraft(stored));
    // Nothing is edited, so a sheet that had started with the first mailbox would show itself here
    // by moving the draft to Ann.
    await(open(stored)->dismiss());
    EXPECT_TRUE(drafts(kAnn).isEmpty());
    ASSERT_EQ(drafts(kBob).size(), 1);
    EXPECT_EQ(drafts(kBob).first().subject, stored.subject);
}

// Opened before the mailboxes are known (at start, from a link): the sender
// comes with them, and what was typed meanwhile stays.
TEST_F(ComposerSheetTest, AWindowOpenedBeforeTheMailboxesGetsItsSenderWhenTheyCome)
{
    auto seed = replySeed();
    seed.accountId = kBob;
    auto* sheet = open(std::nullopt, seed);
    // The sender is optional and stays empty as long as no mailbox is known, even though the seed
    // already names Bob.
    EXPECT_FALSE(sheet->sender());
    type(sheet->form()->subject(), QStringLiteral("Typed meanwhile"));

    connect({kAnn, kBob});
    // The sheet learns of the mailboxes through the controller after the restore. It then has to
    // pick Bob from the seed, not Ann as the first, and leave the subject alone.
    settle();
    EXPECT_EQ(sheet->sender(), kBob);
    EXPECT_TRUE(sheet->form()->fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->form()->subject()->text(), QStringLiteral("Typed meanwhile"));
}

TEST_F(ComposerSheetTest, CtrlEnterSends)
{
    connect({kAnn});
    auto* sheet = open();
    // Without an active window there may be no focus widget, and the key below would have nowhere
    // to go.
    window.activateWindow();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    QPointer<ComposerSheet> alive = sheet;
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key is sent to whatever has the focus after opening, not to a chosen field, so the
    // shortcut has to work from where the user starts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(alive);
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().status, draft_statuses::outbox);
}

// With the store on its own thread, queueing takes a moment: closing the
// window (Escape) within it leaves the message queued, not a draft.
TEST_F(ComposerSheetTest, ClosingWhileSendQueuesTheMessageLeavesItQueued)
{
    testing::TempDatabase temp;
    auto database = std::make_shared<DatabaseMessageStore>(temp.open());
    await(database->registerAccount(kAnn, QStringLiteral("imap_smtp")));
    // TearDown() disposes only the controller that mail holds at the end, so the first one is
    // disposed here before it is replaced. This has to happen before open(), which hands the
    // current controller to the sheet.
    mail->dispose();
    mail = std::make_shared<MailController>(MailController::Dependencies {
        .store = fixedMessageStore(database),
        .connections = std::make_shared<testing::FakeMailConnections>(server),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
        .clock = clock,
        .timers = timers,
    });
    await(mail->ensureRestored());
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    QPointer<ComposerSheet> alive = sheet;

    // Not waited for: dismiss() has to begin while the queueing is still under way, or the test
    // would miss the overlap it is about.
    sheet->send();
    await(sheet->dismiss());
    // The sheet may be deleted a little after dismiss() is done, so its end is waited for and not
    // just checked once.
    EXPECT_TRUE(testing::waitUntil([&] { return !alive; }));
    // Read from the database, because drafts() looks into the fixture's in-memory store, which
    // this controller does not use.
    const auto stored = await(database->draftsFor(kAnn));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().status, draft_statuses::outbox);
}

// The question asked before sending, answered with its confirming button
// or with Cancel; false when none was asked.
bool answerQuestion(QWidget& window, bool confirm)
{
    auto* question = window.findChild<QDialog*>(QStringLiteral("confirmation"));
    // The dialog appears some time after send() has returned, so it is looked up again on every
    // try until it is there and visible. When the wait runs out, no question counts as asked.
    if (!testing::waitUntil([&] {
            question = window.findChild<QDialog*>(QStringLiteral("confirmation"));
            return question != nullptr && question->isVisible();
        })) {
        return false;
    }
    if (confirm) {
        // Answers through the dialog's result and not through a click, so the wording of its
        // buttons does not matter here.
        question->accept();
    } else {
        question->reject();
    }
    // Lets the send go on, or stop, before the caller looks at the store.
    settle();
    return true;
}

TEST_F(ComposerSheetTest, AMessageThatSpeaksOfAnAttachmentWithoutOneAsksFirst)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    sheet->form()->body()->setPlainText(QStringLiteral("The plans are attached."));

    sheet->send();
    ASSERT_TRUE(answerQuestion(window, false));
    EXPECT_TRUE(drafts().isEmpty()) << "not sent when the user goes back";
    // Going back has to leave the window usable: the button is enabled again, so the user can
    // attach the file or send after all.
    EXPECT_TRUE(sheet->form()->send()->isEnabled());

    QPointer<ComposerSheet> alive = sheet;
    // The same text is sent again and the question has to come again; the earlier refusal is not
    // remembered as an answer.
    sheet->send();
    ASSERT_TRUE(answerQuestion(window, true));
    EXPECT_FALSE(alive);
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().status, draft_statuses::outbox);
}

TEST_F(ComposerSheetTest, AMessageLargerThanItsProviderTakesAsksFirst)
{
    // Registered directly, since connect() gives every account the kind "imap_smtp", and the size
    // limit checked here depends on the provider.
    await(store->registerAccount(kAnn, QStringLiteral("gmail")));
    await(mail->ensureRestored());
    QTemporaryDir folder;
    QFile video(QDir(folder.path()).filePath(QStringLiteral("talk.mp4")));
    // Resizing gives the file its length without writing 20 MB of data. Base64 turns 3 bytes into
    // 4, so 20,971,520 bytes become about 27.96 million, over 25 MB even when that is counted as
    // 26,214,400.
    ASSERT_TRUE(video.open(QIODevice::WriteOnly) && video.resize(20 * 1024 * 1024));
    video.close();
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    sheet->addAttachments({video.fileName()});

    sheet->send();
    // The body is empty and a file is attached, so the question cannot be the one about a
    // forgotten attachment.
    ASSERT_TRUE(answerQuestion(window, false)) << "20 MB is about 27 MB encoded, over Gmail's 25 MB";
    EXPECT_TRUE(drafts().isEmpty());
}

TEST(MentionsAnAttachment, ReadsOnlyTheUsersOwnText)
{
    // Capital letters make no difference.
    EXPECT_TRUE(mentionsAnAttachment(QStringLiteral("Please see the ATTACHMENT.")));
    EXPECT_TRUE(mentionsAnAttachment(QStringLiteral("Two files enclosed")));
    // Near misses: neither "attaching" nor the "attached"-like ending of "detached" may count as a
    // mention.
    EXPECT_FALSE(mentionsAnAttachment(QStringLiteral("I'm attaching nothing; detached house")));
    // The word stands in a line quoted with ">", so it was written by the other side.
    EXPECT_FALSE(mentionsAnAttachment(QStringLiteral("Thanks!\n\n> the report is attached")));
    // Here the word has no ">" before it; the forward heading alone has to mark what follows as
    // not the user's own.
    EXPECT_FALSE(mentionsAnAttachment(
        QStringLiteral("FYI\n\n---------- Forwarded message ----------\nFrom: x\n\nattached")));
}

TEST_F(ComposerSheetTest, WithOneMailboxThereIsNoFromList)
{
    connect({kAnn});
    auto* sheet = open();
    // With a single mailbox there is nothing to choose, so the row is hidden while the sender is
    // still set.
    EXPECT_FALSE(sheet->form()->fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->sender(), kAnn);
    EXPECT_TRUE(sheet->form()->send()->isEnabled());
}

TEST_F(ComposerSheetTest, SendRefusesWithoutAMailboxOrARecipient)
{
    auto* sheet = open();
    EXPECT_FALSE(sheet->form()->send()->isEnabled());
    // Called directly because click() does nothing on a disabled button; a send that comes another
    // way, such as by shortcut, needs its own refusal.
    sheet->send();
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("Connect a mailbox before sending."));
    // The first sheet is closed before a mailbox exists, so it leaves no draft that the last check
    // would count.
    await(sheet->dismiss());

    connect({kAnn});
    sheet = open();
    // Separators alone make the field non-empty but give no recipient, so testing the field for
    // emptiness would not be enough.
    type(sheet->form()->to(), QStringLiteral(", ;"));
    sheet->form()->send()->click();
    settle();
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("Add at least one recipient."));
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(ComposerSheetTest, SendQueuesForTheRecipientsGivenAndUndoInTimeKeepsADraft)
{
    connect({kAnn});
    auto* sheet = open();
    // The empty parts after the comma and semicolon are dropped, which leaves the one recipient
    // "ann". Queueing does not ask for a full address.
    type(sheet->form()->to(), QStringLiteral("ann, ;"));
    type(sheet->form()->subject(), QStringLiteral("Hello"));
    QPointer<ComposerSheet> alive = sheet;
    sheet->form()->send()->click();
    settle();

    EXPECT_FALSE(alive) << "the sheet closes after queueing";
    const auto queued = drafts();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().status, draft_statuses::outbox);
    EXPECT_EQ(queued.first().to, QStringList {QStringLiteral("ann")});
    auto* notice = noticeBar();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel*>()->text(), QStringLiteral("Sending in 10 seconds…"));
    EXPECT_NE(notice->findChild<QWidget*>(QStringLiteral("messageBarClose")), nullptr) << "the notice lasts";

    timers->advance(5s);
    // Undo comes at 5 of the 10 seconds, while the message is still in the outbox.
    notice->findChild<QPushButton*>(QStringLiteral("messageBarAction"))->click();
    settle();
    // Clock and timers both end at 11 seconds, past the 10 of the delay. Nothing but the undo can
    // then explain that the server got no message.
    clock->set(clock->now().addSecs(11));
    timers->advance(6s);
    settle();

    EXPECT_TRUE(server->sent.isEmpty());
    const auto kept = drafts();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().status, draft_statuses::draft);
    // The send time has to go along with the outbox status, so that the kept message is a plain
    // draft again.
    EXPECT_FALSE(kept.first().sendAfter);
}

TEST_F(ComposerSheetTest, UndoAfterTheMessageWentOutChangesNothing)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    // Taken before sending, because the sheet closes once the message is queued and the id is
    // needed for the late undo.
    const QString id = sheet->draftId();
    sheet->send();
    settle();
    // Held in a QPointer, so the check further down can see that the button was deleted when the
    // notice changed.
    QPointer<QPushButton> undo = noticeBar()->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    // The clock moves first: when the timer fires at 10 seconds, the time it is compared with must
    // already be past the send time.
    clock->set(clock->now().addSecs(11));
    timers->advance(10s);
    settle();
    ASSERT_EQ(server->sent.size(), 1);

    // The notice says so and offers no Undo any more; an Undo that still
    // reaches the engine changes nothing.
    EXPECT_FALSE(undo);
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("Sent"));
    // Goes to the controller directly, as the button is gone. The message must be neither sent
    // twice nor brought back as a draft.
    await(mail->cancelSend(kAnn, id));
    EXPECT_EQ(server->sent.size(), 1);
    EXPECT_TRUE(drafts().isEmpty());
}

} // namespace
} // namespace ostrel
