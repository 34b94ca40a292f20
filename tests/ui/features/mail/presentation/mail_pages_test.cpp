#include "core/theme/key_cap.h"
#include "features/mail/presentation/folders/folder_screen.h"
#include "features/mail/presentation/folders/search_page.h"
#include "features/mail/presentation/folders/starred_screen.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/message_list/message_list_view.h"
#include "features/mail/presentation/palette/command_palette.h"
#include "features/mail/presentation/reader/page_stack.h"
#include "features/mail/presentation/reader/reader_page.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"
#include "features/mail/presentation/screening/domain_block_dialog.h"
#include "features/mail/presentation/screening/screening_screen.h"
#include "features/mail/presentation/screening/sender_card.h"
#include "ui/features/mail/presentation/mail_screen_fixture.h"
#include "support/event_loop_waits.h"
#include "support/manual_gate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

using testing::kAccount;
using testing::settle;
using testing::stored;

// Searches whose answers the test releases one text at a time, in any order.
class GatedSearch {
public:
    // Hands the text on by value, so the coroutine keeps its own copy while it is suspended.
    QCoro::Task<QList<StoredMessage>> operator()(QString text) { return answer(std::move(text)); }

    // Looking up a missing text creates its gate, so the release and the waiting search share one
    // gate whichever of them comes first.
    void release(const QString& text) { m_gates[text].open(); }

private:
    QCoro::Task<QList<StoredMessage>> answer(QString text)
    {
        // Suspends here until the test opens the gate for this text. A std::map does not move its
        // elements on insertion, so the gate stays valid while later searches add their own.
        co_await m_gates[text].wait();
        // One result per letter, each named after the text it answers.
        QList<StoredMessage> results;
        // Row count and subject together identify the answer: "ab" gives messages 1 and 2, both
        // with the subject "ab", while "a" gives one message.
        for (qsizetype i = 0; i < text.size(); ++i) {
            auto message = stored(QString::number(i + 1));
            message.subject = text;
            results.append(message);
        }
        co_return results;
    }

    std::map<QString, testing::ManualGate> m_gates;
};

// Adds a single window slot to the shared mail fixture, so the same code can show pages of
// different types.
class MailPagesTest : public testing::MailScreenTest {
protected:
    // Takes ownership of the page and returns it with its own type. Showing another page deletes
    // the previous one, so earlier pointers must not be used after that. The settle() call lets
    // the page finish its first fetch before the test looks at it.
    template <typename Page>
    Page* show(Page* page, int width = 900)
    {
        window.reset(page);
        page->resize(width, 700);
        page->show();
        settle();
        return page;
    }

    // Returns a copy, so a test can keep it as the state before an action and compare later.
    QList<PendingOperation> queued() const { return context.mail->pendingOperations(); }

    std::unique_ptr<QWidget> window;
};

// Folder pages

TEST_F(MailPagesTest, AnEmptyFolderSaysSoAndSentRowsHaveNoButton)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    auto* archive = show(new FolderScreen(context, archivePage()));
    EXPECT_TRUE(archive->emptyLine()->isVisible());
    EXPECT_EQ(archive->emptyLine()->text(), QStringLiteral("Nothing in Archive yet."));

    // The message is filed before the page is built, so the sent page finds it in its first fetch.
    file(QStringLiteral("2"), QStringLiteral("SENT"));
    auto* sent = show(new FolderScreen(context, sentPage()));
    ASSERT_EQ(sent->list()->rowCount(), 1);
    EXPECT_FALSE(sent->emptyLine()->isVisible());
    // An empty rectangle is how the list says that a row has no button; there is nothing to
    // restore from the sent folder.
    EXPECT_TRUE(sent->list()->buttonRect(0).isEmpty());
}

TEST_F(MailPagesTest, RestoringFromTrashQueuesTheMoveAndShowsTheMessageInTheInbox)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    testing::await(context.mail->deleteMessage(stored(QStringLiteral("1"))));
    // Taken after the deletion, which may have queued work of its own, so only the restore is
    // measured.
    const auto queuedBefore = queued().size();
    auto* trash = show(new FolderScreen(context, trashPage()));
    ASSERT_EQ(trash->list()->rowCount(), 1);

    // The button is painted in the row and is not a widget. Its rectangle is in viewport
    // coordinates, and so the click goes to the viewport.
    QTest::mouseClick(trash->list()->viewport(), Qt::LeftButton, {}, trash->list()->buttonRect(0).center());
    settle();
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("INBOX"));
    EXPECT_EQ(context.mail->state().value().inbox().size(), 2);
    // One new operation must be queued for the server, and it has to be the move of this very
    // message.
    ASSERT_EQ(queued().size(), queuedBefore + 1);
    EXPECT_EQ(queued().last().type, OperationType::move);
    EXPECT_EQ(queued().last().target, QStringLiteral("1"));
    EXPECT_EQ(trash->list()->rowCount(), 0) << "the page fetched again when the state changed";
    EXPECT_TRUE(trash->emptyLine()->isVisible());
}

TEST_F(MailPagesTest, WakeNowReturnsASnoozedMessageWithoutAServerCall)
{
    start({stored(QStringLiteral("1"))});
    // A wake time one day ahead keeps the message from returning by itself during the test.
    testing::await(context.mail->snooze(stored(QStringLiteral("1")), QDateTime::currentDateTime().addDays(1)));
    const auto queuedBefore = queued();
    auto* snoozed = show(new FolderScreen(context, snoozedPage()));
    ASSERT_EQ(snoozed->list()->rowCount(), 1);

    QTest::mouseClick(snoozed->list()->viewport(), Qt::LeftButton, {}, snoozed->list()->buttonRect(0).center());
    settle();
    EXPECT_EQ(folderOf(QStringLiteral("1")), QStringLiteral("INBOX"));
    // The whole lists are compared and not just their sizes, so a replaced or changed entry would
    // be noticed too.
    EXPECT_EQ(queued(), queuedBefore);
    EXPECT_EQ(snoozed->list()->rowCount(), 0);
}

TEST_F(MailPagesTest, ARowOpensTheReaderPageAndBackReturnsToTheList)
{
    start({stored(QStringLiteral("1"))});
    file(QStringLiteral("1"), QStringLiteral("ARCHIVE"));
    auto* archive = show(new FolderScreen(context, archivePage()));
    // The click lands 30 pixels right and 10 down from the row's corner, on the row itself and not
    // aimed at its button.
    const QRect row = archive->list()->visualRect(archive->list()->model()->index(0, 0));
    QTest::mouseClick(archive->list()->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(30, 10));
    settle();
    // The cast gives null if the list page is still on top, so this checks the kind of page as
    // well as the change.
    auto* reader = qobject_cast<ReaderPage*>(archive->pages()->top());
    ASSERT_NE(reader, nullptr);
    Q_EMIT reader->closeRequested();
    settle();
    // A depth of one means that only the list is left and the reader was taken off the stack.
    EXPECT_EQ(archive->pages()->depth(), 1);
}

// Starred

TEST_F(MailPagesTest, StarredFollowsStarsMadeElsewhere)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    auto* starred = show(new StarredScreen(context));
    EXPECT_EQ(starred->list()->content(), MessageListPanel::Content::line);
    EXPECT_EQ(starred->list()->line()->text(), QStringLiteral("Nothing starred yet. Right-click a message to star it."));

    // The star is set through the mail object and not on this page, so the open page has to follow
    // the state to show it.
    testing::await(context.mail->toggleStar(stored(QStringLiteral("2"))));
    settle();
    ASSERT_EQ(starred->list()->content(), MessageListPanel::Content::list);
    ASSERT_EQ(starred->list()->view()->listModel()->rowCount(), 1);
    // The row must be the starred message 2 and not simply the first one stored.
    EXPECT_EQ(starred->list()->view()->listModel()->itemAt(0).thread.latest.remoteId, QStringLiteral("2"));
}

// Answers arriving out of order: the search page and the palette show only
// the answer to the newest text.

struct AnswerOrder {
    // Becomes the suffix of the generated test name.
    const char* name;
    // The texts put into the field, in order; the last is the newest and the only one whose answer
    // may show.
    QStringList typed;
    // The texts whose answers are let through, in order of arrival. Text left out is not released.
    QStringList released;
    // The subject of the rows shown at the end; empty: none.
    QString shown;
};

// In OlderLast "a" is typed before "ab", but its answer arrives last. The list must keep two rows
// named "ab" and not shrink to one named "a". ShorterAgain ends on "a", so one row must remain
// even when the two rows for "ab" arrive later. ClearedBeforeTheAnswer empties the field first, so
// the answer for "a" must not fill it again.
const AnswerOrder kAnswerOrders[] = {
    {"InOrder", {"a", "ab"}, {"a", "ab"}, "ab"},
    {"OlderLast", {"a", "ab"}, {"ab", "a"}, "ab"},
    {"ClearedBeforeTheAnswer", {"a", ""}, {"a"}, ""},
    {"ShorterAgain", {"ab", "a"}, {"a", "ab"}, "a"},
};

// Runs each order against both the search page and the palette, since both must hold the same
// rule.
class StaleAnswers : public MailPagesTest, public ::testing::WithParamInterface<AnswerOrder> {};

TEST_P(StaleAnswers, TheSearchPageShowsOnlyTheNewest)
{
    start({});
    GatedSearch search;
    // std::ref lets the page call this very object; a copy would have gates of its own that
    // release() could not open.
    auto* page = show(new SearchPage(context, std::ref(search)));
    // The texts are set without a settle() in between, so no answer has been released when the
    // next one is typed.
    for (const auto& text : GetParam().typed) {
        page->field()->setText(text);
    }
    // Settling after each release delivers that answer fully before the next, which makes the
    // order of arrival certain.
    for (const auto& text : GetParam().released) {
        search.release(text);
        settle();
    }
    auto* model = page->results()->view()->listModel();
    // An empty field shows an empty list, not the line for a search without matches.
    if (GetParam().shown.isEmpty()) {
        EXPECT_EQ(page->results()->content(), MessageListPanel::Content::list);
        EXPECT_EQ(model->rowCount(), 0);
    } else {
        // As the search returns one row per letter, the expected count is the length of the text.
        ASSERT_EQ(model->rowCount(), GetParam().shown.size());
        EXPECT_EQ(model->itemAt(0).thread.latest.subject, GetParam().shown);
    }
}

TEST_P(StaleAnswers, ThePaletteShowsOnlyTheNewest)
{
    start({});
    GatedSearch search;
    QWidget host;
    host.resize(900, 600);
    host.show();
    // The callback does nothing, because these cases never open a result.
    auto* palette = showCommandPalette(&host, std::ref(search), [](const StoredMessage&) {});
    for (const auto& text : GetParam().typed) {
        palette->field()->setText(text);
    }
    for (const auto& text : GetParam().released) {
        search.release(text);
        settle();
    }
    // The palette offers its results directly, so no list model is needed for the same comparison.
    if (GetParam().shown.isEmpty()) {
        EXPECT_TRUE(palette->results().isEmpty());
    } else {
        ASSERT_EQ(palette->results().size(), GetParam().shown.size());
        EXPECT_EQ(palette->results().first().subject, GetParam().shown);
    }
}

// Uses each entry's name as the suffix, so a failure names the order that caused it.
INSTANTIATE_TEST_SUITE_P(Orders, StaleAnswers, ::testing::ValuesIn(kAnswerOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailPagesTest, TheSearchPageShowsNothingForSpacesARingWhileSearchingAndNoMatches)
{
    start({stored(QStringLiteral("1"))});
    GatedSearch gated;
    auto* page = show(new SearchPage(context, std::ref(gated)));
    // Checked without settling: spaces must not start a search, so there is no waiting state to
    // pass through.
    page->field()->setText(QStringLiteral("   "));
    EXPECT_EQ(page->results()->content(), MessageListPanel::Content::list);
    EXPECT_EQ(page->results()->view()->listModel()->rowCount(), 0);
    // This gate stays closed, so the page remains in its waiting state for the check.
    page->field()->setText(QStringLiteral("zz"));
    EXPECT_EQ(page->results()->content(), MessageListPanel::Content::waiting);

    // Built without a search function, this page queries the stored messages itself. Showing it
    // deletes the gated page, so the earlier pointer is finished with.
    auto* real = show(new SearchPage(context));
    real->field()->setText(QStringLiteral("zebra"));
    settle();
    EXPECT_EQ(real->results()->content(), MessageListPanel::Content::line);
    EXPECT_EQ(real->results()->line()->text(), QStringLiteral("No matches."));
    // Lower case is used on purpose and must still find the one stored message.
    real->field()->setText(QStringLiteral("subject 1"));
    settle();
    EXPECT_EQ(real->results()->view()->listModel()->rowCount(), 1);
}

// Screening

class ScreeningTest : public MailPagesTest {
protected:
    // Builds a new screen on each call and deletes the one before, so cards and labels from the
    // earlier screen become invalid.
    ScreeningScreen* showScreening() { return show(new ScreeningScreen(context)); }

    // A message from the given sender that still waits for a decision, which is what puts a card
    // on the screening page.
    static StoredMessage pending(const QString& id, const QString& from)
    {
        auto message = stored(id, QStringLiteral("pending"));
        message.fromAddress = from;
        return message;
    }

    // Searches by object name below the current window and returns null when no notice is shown.
    // Call it only after a page has been shown.
    QWidget* noticeBar() const { return window->findChild<QWidget*>(QStringLiteral("ostrelMessageBar")); }
};

TEST_F(ScreeningTest, TheEmptyLineDependsOnConnectedAccounts)
{
    start({}, false);
    EXPECT_EQ(showScreening()->emptyLine()->text(), QStringLiteral("Connect an account to start screening new senders."));
    // Starting again with an account changes the reason for the empty page. Message 1 is not
    // pending, so there is still no card.
    start({stored(QStringLiteral("1"))});
    EXPECT_EQ(showScreening()->emptyLine()->text(), QStringLiteral("No senders waiting for review."));
}

TEST_F(ScreeningTest, AcceptingOneCardMovesOnlyItsMessageAndUndoBringsItBack)
{
    const QString sender = QStringLiteral("new@people.example");
    // Both messages share one sender, so the test can tell a decision about one message from a
    // decision about the sender.
    start({pending(QStringLiteral("1"), sender), pending(QStringLiteral("2"), sender)});
    auto* screen = showScreening();
    ASSERT_EQ(screen->cards().size(), 2);

    screen->cards().first()->acceptButton()->click();
    settle();
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_EQ(context.mail->state().value().inbox().size(), 1);
    auto* notice = noticeBar();
    ASSERT_NE(notice, nullptr);
    // Only part of the text is compared, since the notice may say more than the decision.
    EXPECT_NE(notice->findChild<QLabel*>()->text().indexOf(QStringLiteral("Accepted new@people.example")), -1);
    EXPECT_NE(notice->findChild<QWidget*>(QStringLiteral("messageBarClose")), nullptr) << "the notice lasts";

    // The action button is the undo: both cards must return and the inbox must be empty again.
    notice->findChild<QPushButton*>(QStringLiteral("messageBarAction"))->click();
    settle();
    EXPECT_EQ(screen->cards().size(), 2);
    EXPECT_TRUE(context.mail->state().value().inbox().isEmpty());
}

TEST_F(ScreeningTest, TheNextDecisionReplacesTheNotice)
{
    start({pending(QStringLiteral("1"), QStringLiteral("a@one.example")),
           pending(QStringLiteral("2"), QStringLiteral("b@two.example"))});
    auto* screen = showScreening();
    // The card list is read again after each decision. Blocking the first sender removes its card,
    // so first() then means the sender at two.example.
    screen->cards().first()->blockButton()->click();
    settle();
    // A QPointer becomes null when the widget is deleted, so it can tell a replaced notice from
    // one whose text was merely changed.
    QPointer<QWidget> first = noticeBar();
    ASSERT_NE(first, nullptr);
    screen->cards().first()->blockDomainButton()->click();
    settle();
    EXPECT_TRUE(first.isNull()) << "the earlier decision can no longer be undone from a notice";
    ASSERT_NE(noticeBar(), nullptr);
    EXPECT_NE(noticeBar()->findChild<QLabel*>()->text().indexOf(QStringLiteral("Blocked two.example")), -1);
}

TEST_F(ScreeningTest, APublicDomainIsBlockedOnlyAfterTheWarning)
{
    start({pending(QStringLiteral("1"), QStringLiteral("someone@gmail.com"))});
    auto* screen = showScreening();
    // Cancel comes first, because it must leave the card in place for the second round, which
    // confirms. Reversed, no card would be left to click.
    for (const bool confirm : {false, true}) {
        screen->cards().first()->blockDomainButton()->click();
        settle();
        // Looked up again in each round, as every click on the domain button asks anew.
        auto* dialog = window->findChild<DomainBlockDialog*>();
        ASSERT_NE(dialog, nullptr);
        (confirm ? dialog->blockButton() : dialog->cancelButton())->click();
        settle();
        // Cancelling keeps the card and shows no notice; confirming removes the card and does show
        // one.
        EXPECT_EQ(screen->cards().size(), confirm ? 0 : 1);
        EXPECT_EQ(noticeBar() != nullptr, confirm);
    }
}

TEST_F(ScreeningTest, CardsWarnOfImpersonationAndShowAPreviewOnlyWhenThereIsOne)
{
    // The display name is itself an address at another domain than the real sender, which is one
    // sign of impersonation.
    auto impersonating = pending(QStringLiteral("1"), QStringLiteral("billing@cloudhost-accounts.example"));
    impersonating.fromDisplay = QStringLiteral("billing@cloudhost.io");
    auto mixed = pending(QStringLiteral("2"), QStringLiteral("security@cl\u043Eudhost.io"));
    mixed.fromDisplay = QStringLiteral("support@other.example");
    // Without a preview the card must leave the widget out altogether, which is why null is
    // expected below.
    mixed.preview.reset();
    start({impersonating, mixed, pending(QStringLiteral("3"), QStringLiteral("plain@people.example"))});
    auto* screen = showScreening();
    // Cards are filed by message id, so the checks do not depend on the order in which the screen
    // lays them out.
    std::map<QString, SenderCard*> cards;
    for (auto* card : screen->cards()) {
        cards[card->message().remoteId] = card;
    }
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards["1"]->warning()->text(), QStringLiteral("Caution: this sender shows signs of impersonation."));
    EXPECT_EQ(cards["2"]->warning()->text(),
              QStringLiteral("Caution: this domain mixes character sets, a common impersonation trick."))
        << "the mixed scripts win when both apply";
    // An ordinary sender gets no warning widget at all, not one with empty text.
    EXPECT_EQ(cards["3"]->warning(), nullptr);
    EXPECT_EQ(cards["2"]->preview(), nullptr);
    EXPECT_NE(cards["3"]->preview(), nullptr);
}

// Command palette

class PaletteTest : public MailPagesTest {
protected:
    // Opens the palette over the host with the real query and records the messages it opens. The
    // search function keeps its own copy of the queries handle and does not refer back to the
    // fixture.
    CommandPalette* open()
    {
        host.resize(900, 600);
        host.show();
        auto search = [queries = context.queries](QString text) { return queries->search(text); };
        return showCommandPalette(&host, search, [this](const StoredMessage& message) { opened.append(message); });
    }

    static void press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }

    QWidget host;
    QList<StoredMessage> opened;
};

TEST_F(PaletteTest, SpacesShowNothingAndSevenMatchesShowFour)
{
    // All seven subjects match the query below, so the number of rows shows the limit and not the
    // number of matches.
    QList<StoredMessage> messages;
    for (int i = 1; i <= 7; ++i) {
        messages.append(stored(QString::number(i)));
    }
    start(messages);
    auto* palette = open();
    // Spaces alone must not count as a query, or they could match every message.
    palette->field()->setText(QStringLiteral("   "));
    settle();
    EXPECT_TRUE(palette->rows().isEmpty());
    palette->field()->setText(QStringLiteral("subject"));
    settle();
    EXPECT_EQ(palette->rows().size(), CommandPalette::kMaxResults);
}

TEST_F(PaletteTest, ArrowsStayInBoundsAndEnterOpensTheHighlightedResult)
{
    start({stored(QStringLiteral("1")), stored(QStringLiteral("2"))});
    auto* palette = open();
    // Tracks the palette without owning it, so its deletion can be seen at the end.
    QPointer<CommandPalette> alive(palette);
    press(palette->field(), Qt::Key_Down);
    press(palette->field(), Qt::Key_Return);
    EXPECT_EQ(palette->highlighted(), 0) << "no results: the arrow does nothing";
    EXPECT_TRUE(palette->isVisible()) << "Enter without results keeps the palette open";

    palette->field()->setText(QStringLiteral("subject"));
    settle();
    // Up on the first row stays at 0 and does not wrap round to the last.
    press(palette->field(), Qt::Key_Up);
    EXPECT_EQ(palette->highlighted(), 0);
    // Three presses on two rows go 0, 1, 1, 1: the highlight stops at the last row.
    for (int i = 0; i < 3; ++i) {
        press(palette->field(), Qt::Key_Down);
    }
    EXPECT_EQ(palette->highlighted(), 1);
    press(palette->field(), Qt::Key_Return);
    // Gives the closed palette time to be deleted, which the QPointer check below relies on.
    settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().remoteId, QStringLiteral("2")) << "newest first: the second row is the older message";
    EXPECT_TRUE(alive.isNull());
}

TEST_F(PaletteTest, EscapeAndTheVeilCloseWithoutOpening)
{
    start({stored(QStringLiteral("1"))});
    // The same QPointer serves both rounds. It becomes null when the first palette is deleted and
    // then takes the second one.
    QPointer<CommandPalette> palette = open();
    press(palette->field(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(palette.isNull());

    palette = open();
    palette->field()->setText(QStringLiteral("subject"));
    settle();
    // The point is near the bottom left corner of the 900 by 600 host, on the veil and away from
    // the results. Results are present at this time, so a click that opened one would be recorded.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(10, 580));
    settle();
    EXPECT_TRUE(palette.isNull());
    // Checked after both ways of closing, since neither may count as choosing a result.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace ostrel
