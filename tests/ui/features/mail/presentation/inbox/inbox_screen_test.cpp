/*
 * Drives the inbox screen and its nearby widgets through clicks, keys, swipes and published
 * values, then checks the widgets, the store and the recorded callbacks. A test first calls
 * start() with messages, then builds a screen or attachment widget on the shared context, and lets
 * the event loop run before it looks at work that finishes later. Selection and search text travel
 * through values in the context, so tests publish them directly and watch the panes follow. The
 * attachment tests also replace the hooks that open a file and ask for a save path, which turns
 * those outcomes into lists that can be compared.
 */
#include "core/theme/plain_tool_tip.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/presentation/inbox/connect_prompt.h"
#include "features/mail/presentation/inbox/desktop_inbox.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/mail/presentation/inbox/narrow_inbox.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/message_list/message_list_view.h"
#include "features/mail/presentation/message_list/row_menu.h"
#include "features/mail/presentation/reader/attachment_chips.h"
#include "features/mail/presentation/reader/conversation_view.h"
#include "features/mail/presentation/reader/mail_body_view.h"
#include "features/mail/presentation/reader/quick_reply_bar.h"
#include "features/mail/presentation/reader/reader_content.h"
#include "features/mail/presentation/reader/reading_pane.h"
#include "features/mail/presentation/reader/thread_section.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"
#include "ui/features/mail/presentation/mail_screen_fixture.h"
#include "support/await.h"
#include "support/event_loop_waits.h"

#include <QApplication>
#include <QPushButton>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>


namespace ostrel {
namespace {

using testing::kAccount;
using testing::stored;

// Holds one InboxScreen at a time, on top of the context, store and start() inherited from the
// shared mail fixture.
class InboxScreenTest : public testing::MailScreenTest {
protected:
    // Builds a fresh screen and hands out a borrowed pointer, which dies at the next show()
    // because the assignment deletes the old screen. Call start() first, since the screen is built
    // from the context. The processEvents() call lets layout and queued work run, so callers can
    // ask for child widgets at once.
    InboxScreen* show(int width)
    {
        screen = std::make_unique<InboxScreen>(context);
        screen->resize(width, 700);
        screen->show();
        QCoreApplication::processEvents();
        return screen.get();
    }

    // As a member of the derived fixture this is destroyed before the inherited context that the
    // screen was built on.
    std::unique_ptr<InboxScreen> screen;
};

TEST_F(InboxScreenTest, SignInWaitsForTheBrowserAndCancelLeavesNoError)
{
    // The test keeps its own pointer to the fake, because signInStarted has to be read after the
    // fake is handed over as connections. With signInsWaitForCancel set, the sign-in stays open
    // long enough for the waiting state to be checked.
    auto signIns = std::make_shared<testing::FakeMailConnections>();
    signIns->signInsWaitForCancel = true;
    connections = signIns;
    context.gmailAvailable = true;
    context.microsoftAvailable = true;
    // False starts without a connected account, which is what makes the screen show the connect
    // prompt.
    start({}, false);
    auto* prompt = show(1000)->connectPrompt();
    ASSERT_NE(prompt, nullptr);

    prompt->microsoftButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(signIns->signInStarted);
    // isVisibleTo() asks whether the row is hidden relative to the prompt, so the answer does not
    // depend on the windows around it being on screen.
    EXPECT_TRUE(prompt->waitingRow()->isVisibleTo(prompt));
    for (auto* button : {prompt->gmailButton(), prompt->microsoftButton(), prompt->imapButton()}) {
        EXPECT_FALSE(button->isEnabled()) << "one sign-in at a time";
    }

    // The signal is emitted directly, so this covers what follows a cancel request and not the
    // button that sends it.
    Q_EMIT prompt->cancelSignIn();
    QCoreApplication::processEvents();
    EXPECT_FALSE(prompt->waitingRow()->isVisibleTo(prompt));
    EXPECT_TRUE(prompt->gmailButton()->isEnabled());
    // The error is checked in the state and again in the label below, since either one could show
    // a failure without the other.
    EXPECT_EQ(context.mail->state().value().error, std::nullopt) << "a cancel is no failure";
    EXPECT_FALSE(prompt->errorLabel()->isVisibleTo(prompt));
}

TEST_F(InboxScreenTest, TheFormFollowsTheAccountsAndTheWidth)
{
    // One message is stored but no account is connected, so the choice of form must depend on
    // accounts and not on whether there is mail.
    start({stored(QStringLiteral("1"))}, false);
    EXPECT_NE(show(1000)->connectPrompt(), nullptr) << "messages without an account still ask to connect";

    start({stored(QStringLiteral("1"))});
    // 720 is the smallest width that gets the desktop form: 720 shows it, 719 switches to the
    // narrow one, and 720 switches back.
    EXPECT_NE(show(720)->desktopInbox(), nullptr);
    // From here the same screen is resized instead of rebuilt. The inbox accessors are called
    // again after each resize, because a pointer to the earlier form must not be relied on.
    screen->resize(719, 700);
    QCoreApplication::processEvents();
    EXPECT_NE(screen->narrowInbox(), nullptr);
    screen->resize(720, 700);
    QCoreApplication::processEvents();
    EXPECT_NE(screen->desktopInbox(), nullptr);
}

TEST_F(InboxScreenTest, TheListShowsConversationsSearchResultsOrInboxZero)
{
    // Message 2 is pending, so it stays out of the conversation list and is counted only in the
    // Screening line at the end.
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"), QStringLiteral("pending"))});
    auto* list = show(1000)->desktopInbox()->list();
    EXPECT_EQ(list->content(), MessageListPanel::Content::list);

    context.searchQuery->publish(QStringLiteral("   "));
    EXPECT_EQ(list->content(), MessageListPanel::Content::list) << "spaces are no search";
    // The outer spaces are trimmed before the search and in the reply: " zebra " comes back as
    // "zebra" inside the quotes.
    context.searchQuery->publish(QStringLiteral(" zebra "));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->content(), MessageListPanel::Content::line);
    EXPECT_EQ(list->line()->text(), QStringLiteral("Nothing matches \"zebra\"."));
    // Message 1 matches, so the same panel must go back from its text line to a list. The row
    // count would be 2 if a day heading were added.
    context.searchQuery->publish(QStringLiteral("Subject 1"));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->content(), MessageListPanel::Content::list);
    EXPECT_EQ(list->view()->listModel()->rowCount(), 1) << "one result, no day heading";

    // The search is cleared first, otherwise the empty list would be reported as a search without
    // matches. Archiving message 1 then leaves no accepted mail, while pending message 2 supplies
    // the "1 sender".
    context.searchQuery->publish({});
    testing::await(context.mail->archive(stored(QStringLiteral("1"))));
    EXPECT_EQ(list->content(), MessageListPanel::Content::line);
    EXPECT_EQ(list->line()->text(), QStringLiteral("Inbox zero. 1 sender waiting in Screening."));
}

TEST_F(InboxScreenTest, KeysActOnlyOnASelectionAndClearIt)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    auto* inbox = show(1000)->desktopInbox();
    // With nothing selected the key must not fall back to some row, so both messages are checked.
    QTest::keyClick(inbox, Qt::Key_E);
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("INBOX"));
    EXPECT_EQ(folderOf(QStringLiteral("2")), QStringLiteral("INBOX"));

    // The selection is published without clicking a row, which shows that the key acts on the
    // shared value. It names message 2, so archiving simply the first row given to start() would
    // fail.
    context.selection->publish(stored(QStringLiteral("2")));
    QTest::keyClick(inbox, Qt::Key_E);
    // No events are processed between the key and this check, so the selection has to be cleared
    // within the key press itself.
    EXPECT_FALSE(context.selection->value().has_value());
    EXPECT_EQ(folderOf(QStringLiteral("2")), QStringLiteral("ARCHIVE"));

    // Message 1 is still in the inbox, which makes it usable for the Delete key after message 2
    // was archived.
    context.selection->publish(stored(QStringLiteral("1")));
    QTest::keyClick(inbox, Qt::Key_Delete);
    EXPECT_FALSE(context.selection->value().has_value());
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("TRASH"));
}

TEST_F(InboxScreenTest, AnswerKeysOpenTheComposerForTheSelection)
{
    start({stored(QStringLiteral("1"))}, true, true);
    auto* inbox = show(1000)->desktopInbox();
    QTest::keyClick(inbox, Qt::Key_R);
    EXPECT_TRUE(composed.isEmpty()) << "nothing selected";
    context.selection->publish(stored(QStringLiteral("1")));
    // Shift turns the reply key into reply to all. The draft may arrive after the key press
    // returns, hence the wait below.
    QTest::keyClick(inbox, Qt::Key_R, Qt::ShiftModifier);
    ASSERT_TRUE(testing::waitUntil([&] { return !composed.isEmpty(); }));
    // Exactly one entry also means that the earlier press without a selection has not added a
    // draft in the meantime.
    ASSERT_EQ(composed.size(), 1);
    // An entry may be empty, so it is checked before the draft inside is read.
    ASSERT_TRUE(composed.first().has_value());
    EXPECT_EQ(composed.first()->kind, DraftKind::replyAll);
    EXPECT_EQ(composed.first()->to, QStringList{QStringLiteral("sender-1@example.test")});
}

TEST_F(InboxScreenTest, SwipingArchivesOrDeletesAndDropsTheSelection)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    auto* view = show(1000)->desktopInbox()->list()->view();
    context.selection->publish(stored(QStringLiteral("1")));
    // Drags a row sideways by dx pixels; negative is left. The row is looked up by its
    // "account/id" key on every call, because its position can change once another row has left.
    // The drag passes through a halfway point, so -250 moves to -125 and then to -250 before the
    // release.
    auto swipe = [view](const QString& id, int dx) {
        const QRect row = view->rowRect(kAccount + QLatin1Char('/') + id);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseMove(view->viewport(), row.center() + QPoint(dx / 2, 0));
        QTest::mouseMove(view->viewport(), row.center() + QPoint(dx, 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, row.center() + QPoint(dx, 0));
    };
    // A left swipe of 40 pixels stays below the distance that triggers an action, while 250 pixels
    // is past it.
    swipe(QStringLiteral("2"), -40);
    EXPECT_EQ(folderOf(QStringLiteral("2")), QStringLiteral("INBOX")) << "a short swipe springs back";
    swipe(QStringLiteral("2"), -250);
    EXPECT_EQ(folderOf(QStringLiteral("2")), QStringLiteral("TRASH"));
    EXPECT_TRUE(context.selection->value().has_value()) << "another row's swipe keeps the selection";
    // The direction picks the action: left moved message 2 to the trash, right archives message 1.
    // This row is the selected one, so its selection must go too.
    swipe(QStringLiteral("1"), 250);
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("ARCHIVE"));
    EXPECT_FALSE(context.selection->value().has_value());
}

TEST_F(InboxScreenTest, ALoneMessageShowsTheReaderAndArchivingReturnsToTheGreeting)
{
    start({stored(QStringLiteral("1"))});
    // The pane pointer is kept for the whole test, since the pane swaps its content between
    // greeting and conversation while staying in place itself.
    auto* pane = show(1000)->desktopInbox()->readingPane();
    EXPECT_NE(pane->greeting(), nullptr);
    context.selection->publish(stored(QStringLiteral("1")));
    QCoreApplication::processEvents();
    ASSERT_NE(pane->conversation(), nullptr);
    // Even a message without a thread is shown inside a conversation view, so the reader is looked
    // up below it by type.
    auto* reader = pane->conversation()->findChild<ReaderContent*>();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->isBodyShown()) << "the body falls back to the preview when it cannot be fetched";
    EXPECT_EQ(reader->body()->toPlainText(), QStringLiteral("Preview 1"));

    QToolButton* archive = nullptr;
    // The button is recognised by its tooltip, compared in the marked-up form that
    // plainToolTipMarkup() returns because that is what the button carries. If no button matches,
    // the pointer stays null and the assertion stops the test before the click.
    for (auto* button : reader->findChildren<QToolButton*>()) {
        if (button->toolTip() == plainToolTipMarkup(QStringLiteral("Archive"))) {
            archive = button;
        }
    }
    ASSERT_NE(archive, nullptr);
    // Archiving from the reader has to do three things: move the message, clear the selection, and
    // bring back the greeting in the same pane.
    archive->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(context.selection->value().has_value());
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("ARCHIVE"));
    EXPECT_NE(pane->greeting(), nullptr);
}

TEST_F(InboxScreenTest, AConversationOpensOnlyItsNewestMessage)
{
    // All three share thread "t" and are given oldest first; message 1 is the newest.
    start({stored(QStringLiteral("3"), QStringLiteral("accepted"), QStringLiteral("t")),
           stored(QStringLiteral("2"), QStringLiteral("accepted"), QStringLiteral("t")),
           stored(QStringLiteral("1"), QStringLiteral("accepted"), QStringLiteral("t"))});
    auto* pane = show(1000)->desktopInbox()->readingPane();
    // The selection names message 3, the oldest, so the test can tell "open the newest" from "open
    // the selected one".
    context.selection->publish(stored(QStringLiteral("3"), QStringLiteral("accepted"), QStringLiteral("t")));
    QCoreApplication::processEvents();
    const auto sections = pane->conversation()->sections();
    ASSERT_EQ(sections.size(), 3);
    // Reads the flags from the store and not from the widgets, so it sees whether opening a
    // section was really saved as read.
    auto readFlags = [this] {
        QStringList read;
        for (const auto& message : testing::await(store->messagesFor(kAccount, 10))) {
            if (message.isRead) {
                read << message.remoteId;
            }
        }
        return read;
    };
    EXPECT_EQ(readFlags(), QStringList{QStringLiteral("1")}) << "the newest (last) section alone is opened";
    // Counting the open sections catches a second one that was expanded without being marked as
    // read.
    int expanded = 0;
    for (auto* section : sections) {
        expanded += section->isExpanded() ? 1 : 0;
    }
    EXPECT_EQ(expanded, 1);
}

TEST_F(InboxScreenTest, QuickReplyIgnoresBlankTextAndSendsOnce)
{
    start({stored(QStringLiteral("1"))});
    auto* pane = show(1000)->desktopInbox()->readingPane();
    context.selection->publish(stored(QStringLiteral("1")));
    QCoreApplication::processEvents();
    auto* reply = pane->quickReply();
    ASSERT_NE(reply, nullptr);
    // Blank text must be refused without side effects: no sending state, and the three spaces stay
    // in the field.
    reply->field()->setPlainText(QStringLiteral("   "));
    reply->send();
    EXPECT_FALSE(reply->isSending());
    EXPECT_EQ(reply->field()->toPlainText(), QStringLiteral("   "));

    reply->field()->setPlainText(QStringLiteral("Sounds good"));
    reply->send();
    // The second call comes before the event loop has run again, while the first reply is still
    // being sent.
    reply->send();
    // Both conditions are needed. The field still holds the text while sending, and an empty field
    // alone would not show that sending had ended.
    ASSERT_TRUE(testing::waitUntil([&] { return !reply->isSending() && reply->field()->toPlainText().isEmpty(); }));
    // Stored drafts are counted as the trace of each send. The body is compared only at its start,
    // so whatever follows the blank line may vary.
    const auto drafts = testing::await(context.queries->allDrafts());
    ASSERT_EQ(drafts.size(), 1) << "a second press while sending sends nothing more";
    EXPECT_TRUE(drafts.first().body.startsWith(QStringLiteral("Sounds good\n\n")));
    EXPECT_EQ(drafts.first().to, QStringList{QStringLiteral("sender-1@example.test")});
    EXPECT_TRUE(reply->field()->toPlainText().isEmpty());
}

TEST_F(InboxScreenTest, AFailedDownloadSaysSoAndTheChipWorksAgain)
{
    const StoredMessage message = stored(QStringLiteral("1"));
    // The attachment record must be in the store before the chips are built from the message. No
    // bytes are registered for it with a fake server, so the download fails.
    testing::await(store->saveAttachments(
        kAccount, message.remoteId, {{QStringLiteral("a1"), QStringLiteral("plan.pdf"), std::nullopt, 2048}}));
    start({message});
    QWidget window;
    // The window is the parent and deletes the chips when it goes out of scope.
    auto* chips = new AttachmentChips(context, message, &window);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(chips->chips().size(), 1);
    QTest::mouseClick(chips->chips().first(), Qt::LeftButton);
    // Searches all labels again on each poll, because the label with the failure text does not
    // exist until the download has failed.
    const auto said = [&window] {
        for (auto* label : window.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Could not download plan.pdf.")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(testing::waitUntil(said));
    // The chip must leave its downloading state after a failure, or the user could not try again.
    EXPECT_FALSE(chips->isDownloading(QStringLiteral("a1")));
}

// An attachment served by a fake server, and what its chip leads to.
class AttachmentOpening : public InboxScreenTest {
protected:
    // Prepares one attachment and returns its chip. The bytes are filed under "1/a1", message id
    // and then attachment id, so they match the record saved for message 1. The server is put into
    // connections before start(), and both hooks are set before the chips are built from the
    // context.
    AttachmentChip* chipFor(const QString& filename, const QByteArray& bytes)
    {
        auto server = std::make_shared<testing::FakeMailServer>();
        server->attachmentBytes.insert(QStringLiteral("1/a1"), bytes);
        connections = std::make_shared<testing::FakeMailConnections>(server);
        const StoredMessage message = stored(QStringLiteral("1"));
        testing::await(store->saveAttachments(kAccount, message.remoteId,
                                              {{QStringLiteral("a1"), filename, std::nullopt, 2048}}));
        start({message});
        // Stands in for the desktop opener: it only records the path and reports success, so no
        // outside program starts.
        context.openFile = [this](const QString& path) {
            opened << path;
            return true;
        };
        // Records the suggested name but answers with the fixed name "saved" in the temporary
        // folder. A test can therefore find the file whatever its attachment is called.
        context.chooseSavePath = [this](const QString& suggestedName) {
            suggested << suggestedName;
            return QDir(chosen.path()).filePath(QStringLiteral("saved"));
        };
        window.resize(800, 600);
        auto* chips = new AttachmentChips(context, message, &window);
        window.show();
        EXPECT_TRUE(testing::waitUntil([chips] { return !chips->chips().isEmpty(); }));
        // value(0) gives null on an empty list, so a failed wait does not also cause an
        // out-of-range access here.
        return chips->chips().value(0);
    }

    // Null while no confirmation dialog exists, which lets tests check both for its presence and
    // for its absence.
    QDialog* warning() const { return window.findChild<QDialog*>(QStringLiteral("confirmation")); }

    // Opened files were written by the code under test at a place of its choosing, so they are
    // removed one by one. The folder for saved files deletes itself.
    void TearDown() override
    {
        for (const QString& path : opened) {
            QFile::remove(path);
        }
    }

    QWidget window;
    QTemporaryDir chosen;
    QStringList opened;
    QStringList suggested;
};

TEST_F(AttachmentOpening, ADocumentIsWrittenAndOpenedAtOnce)
{
    auto* chip = chipFor(QStringLiteral("plan.pdf"), "%PDF-1.7");
    QTest::mouseClick(chip, Qt::LeftButton);
    // The download and the write finish after the click returns, so the test waits for the opener
    // to be called.
    ASSERT_TRUE(testing::waitUntil([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(QFileInfo(opened.first()).fileName(), QStringLiteral("plan.pdf"));
    // A document needs no confirmation and no save path; both checks guard against it being
    // treated like a program.
    EXPECT_EQ(warning(), nullptr);
    EXPECT_TRUE(suggested.isEmpty());
}

// One attachment that counts as a program. The name becomes the test's suffix, shownName is what
// the user must see instead of the raw filename, and kind is the phrase expected in the warning.
// The save flag selects which button answers it.
struct ProgramCase {
    const char* name;
    QString filename;
    QByteArray bytes;
    QString shownName;
    QString kind;
    bool save;
};

// Joins the attachment fixture with the parameter interface, so every case gets its own window,
// store and save folder.
class AttachedPrograms : public AttachmentOpening, public ::testing::WithParamInterface<ProgramCase> { };

TEST_P(AttachedPrograms, AreNeverOpenedOnlySavedWhereTheUserChoosesAfterAWarning)
{
    auto* chip = chipFor(GetParam().filename, GetParam().bytes);
    // The cleaned name has to appear on the chip already, before any click.
    EXPECT_EQ(chip->accessibleName(), GetParam().shownName);
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return warning() != nullptr && warning()->isVisible(); }));
    QString text;
    // The wording is spread over several labels, so their accessible names are joined and searched
    // as one text. That keeps the test independent of which label holds the name and which the
    // kind.
    for (const auto* label : warning()->findChildren<QLabel*>()) {
        text += label->accessibleName() + QLatin1Char('\n');
    }
    EXPECT_TRUE(text.contains(GetParam().shownName)) << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam().kind)) << text.toStdString();

    QPushButton* answer = nullptr;
    for (auto* button : warning()->findChildren<QPushButton*>()) {
        if (button->text() == (GetParam().save ? QStringLiteral("Save as…") : QStringLiteral("Cancel"))) {
            answer = button;
        }
    }
    ASSERT_NE(answer, nullptr);
    answer->click();
    const QString saved = QDir(chosen.path()).filePath(QStringLiteral("saved"));
    if (GetParam().save) {
        // The file appears only after the save has run, and its content must equal the served
        // bytes exactly.
        ASSERT_TRUE(testing::waitUntil([&saved] { return QFile::exists(saved); }));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), GetParam().bytes);
        EXPECT_EQ(suggested, QStringList{GetParam().shownName});
    } else {
        // A file that should not appear cannot be waited for, so pending work gets a chance to run
        // before its absence is checked.
        testing::settle();
        EXPECT_FALSE(QFile::exists(saved));
        EXPECT_TRUE(suggested.isEmpty());
    }
    // Holds for both answers: saving a program must not open it either.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(chip->isDownloading());
}

// The first filename contains U+202E, which reverses the display of the text after it, so
// "fdp.exe" would read as "exe.pdf"; the shown name must drop that character. The third is named
// .jpg but begins with the ELF signature, so content decides over extension. Its literal is split
// after \x7f because the E would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Programs, AttachedPrograms,
    ::testing::Values(
        ProgramCase{"saved", QStringLiteral("invoice\u202Efdp.exe"), "MZ program", QStringLiteral("invoicefdp.exe"),
                    QStringLiteral("a Windows program (.exe)"), true},
        ProgramCase{"cancelled", QStringLiteral("setup.msi"), "installer", QStringLiteral("setup.msi"),
                    QStringLiteral("a Windows installer (.msi)"), false},
        ProgramCase{"disguised", QStringLiteral("photo.jpg"), "\x7f" "ELF binary", QStringLiteral("photo.jpg"),
                    QStringLiteral("a Linux program"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowMenu, LabelsFollowTheFlagsAndAnswersNeedAComposer)
{
    StoredMessage message = stored(QStringLiteral("1"));
    message.isRead = true;
    message.isStarred = true;
    // Flattens each entry to "id:label" and each divider to "-", so order, wording and grouping
    // are compared in one step.
    auto ids = [](const QList<MenuEntry>& entries) {
        QStringList result;
        for (const auto& entry : entries) {
            result << (entry.divider ? QStringLiteral("-") : entry.id + QLatin1Char(':') + entry.label);
        }
        return result;
    };
    // True allows answers, which adds reply, reply all and forward. A label names what a click
    // would do, so a starred message offers "Unstar" and a read one "Mark as unread".
    EXPECT_EQ(ids(rowMenuEntries(message, true)),
              (QStringList{"open:Open", "-", "reply:Reply", "replyAll:Reply all", "forward:Forward", "-",
                           "star:Unstar", "read:Mark as unread", "archive:Archive", "delete:Move to trash",
                           "snooze:Snooze", "spam:Report spam"}));
    message.isRead = false;
    message.isStarred = false;
    // Without answers their divider disappears as well, leaving one divider instead of two in a
    // row.
    EXPECT_EQ(ids(rowMenuEntries(message, false)),
              (QStringList{"open:Open", "-", "star:Star", "read:Mark as read", "archive:Archive",
                           "delete:Move to trash", "snooze:Snooze", "spam:Report spam"}));
}

} // namespace
} // namespace ostrel
