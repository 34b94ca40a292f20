/*
 * Checks the screen that lists drafts and outgoing messages, from a stored entry to its row, its
 * buttons and the compose window it opens. The screen tests connect accounts, save entries built
 * by draft(), show the screen, then read rows through the list model or click at rectangles the
 * view reports. Row numbers count section labels too, so the first entry under the first label is
 * row 1. Results arrive through the event loop, so the tests settle, await or poll before they
 * check them. The last test needs no screen and calls the model's text and action functions
 * directly.
 */
#include "composer_fixture.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/drafts_list_model.h"
#include "features/composer/presentation/drafts_list_view.h"
#include "features/composer/presentation/drafts_screen.h"
#include "features/mail/domain/draft_delivery_statuses.h"

#include "support/event_loop_waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace ostrel {
namespace {

using testing::await;
using testing::kAnn;
using testing::kBob;
using testing::settle;

// The subject follows from the id, so "a" is listed as "Subject a". A larger minutesOld means an
// older entry, counted back from 9:00: 30 gives 8:30 and 5 gives 8:55. Tests that need failure or
// sendAfter set them on the result before saving it.
LocalDraft draft(const QString& id, const QString& account, const QString& status, int minutesOld)
{
    LocalDraft made;
    made.id = id;
    made.accountId = account;
    made.subject = QStringLiteral("Subject %1").arg(id);
    made.status = status;
    made.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(-60 * minutesOld);
    return made;
}

class DraftsScreenTest : public testing::ComposerTest {
protected:
    // Settles before returning, so entries saved beforehand are already listed. An opened draft
    // goes to a ComposerSheet on window, which is why tests look for the sheet among the children
    // of window and not of the screen. The returned pointer stays owned by the screen member, and
    // a second call destroys the earlier screen.
    DraftsScreen* showScreen()
    {
        screen = std::make_unique<DraftsScreen>(
            mail, queries, clock, [this](const LocalDraft& opened) { return ComposerSheet::open(&window, services(), opened); });
        // Clicks are aimed at row rectangles, so the list needs a real size and has to be shown
        // first.
        screen->resize(600, 700);
        screen->show();
        settle();
        return screen.get();
    }

    // Titles and section labels as listed, top to bottom.
    QStringList listed() const
    {
        QStringList rows;
        const auto& model = screen->list()->rows();
        for (int i = 0; i < model.rowCount(); ++i) {
            rows.append(model.data(model.index(i), Qt::DisplayRole).toString());
        }
        return rows;
    }

    // The rectangles are relative to the viewport, so the click goes there and not to the view
    // itself. With onDelete false it lands in the middle of the row, which opens the entry.
    void clickRow(int row, bool onDelete)
    {
        auto* view = screen->list();
        const QRect rect = view->visualRect(view->rows().index(row));
        const QPoint at = onDelete ? view->buttonRect(row).center() : rect.center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
    }

    // Declared in the derived class, so it is destroyed before the inherited fixture members the
    // screen was built from.
    std::unique_ptr<DraftsScreen> screen;
};

// Entry c is older than b (10 minutes against 5) and still comes first, so the group outranks the
// age. Within Drafts, b and a belong to different accounts and are ordered by age alone.
TEST_F(DraftsScreenTest, TheOutboxComesFirstAndBothGroupsKeepNewestFirst)
{
    connect({kAnn, kBob});
    await(store->saveDraft(draft(QStringLiteral("a"), kAnn, draft_statuses::draft, 30)));
    await(store->saveDraft(draft(QStringLiteral("b"), kBob, draft_statuses::draft, 5)));
    await(store->saveDraft(draft(QStringLiteral("c"), kAnn, draft_statuses::outbox, 10)));
    showScreen();
    EXPECT_EQ(screen->content(), DraftsScreen::Content::list);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(listed(),
        (QStringList {QStringLiteral("Outbox, sends automatically"), QStringLiteral("Subject c"),
            QStringLiteral("Drafts"), QStringLiteral("Subject b"), QStringLiteral("Subject a")}));
    // Row 2 is the "Drafts" label, set apart from the outbox entry above it.
    EXPECT_TRUE(screen->list()->rows().rowAt(2).gapBefore);
    EXPECT_TRUE(screen->list()->buttonRect(0).isEmpty()) << "labels have no button";
}

TEST_F(DraftsScreenTest, AnOutboxAloneHasNoGapAndDeletingTheLastEntryShowsTheEmptyText)
{
    connect({kAnn});
    await(store->saveDraft(draft(QStringLiteral("c"), kAnn, draft_statuses::outbox, 1)));
    showScreen();
    ASSERT_EQ(listed(), (QStringList {QStringLiteral("Outbox, sends automatically"), QStringLiteral("Subject c")}));
    EXPECT_FALSE(screen->list()->rows().rowAt(0).gapBefore);

    // Row 0 is the label, so row 1 is the only entry. Once it is deleted no label may stay behind:
    // the content switches from list to empty.
    clickRow(1, true);
    EXPECT_TRUE(drafts().isEmpty()) << "deleted at once, without asking";
    EXPECT_EQ(screen->content(), DraftsScreen::Content::empty);
    EXPECT_TRUE(screen->emptyLine()->text().startsWith(QStringLiteral("Nothing here.")));
}

TEST_F(DraftsScreenTest, ARowReopensItsDraftAndTheListFollowsWhenTheWindowCloses)
{
    connect({kAnn});
    await(store->saveDraft(draft(QStringLiteral("a"), kAnn, draft_statuses::draft, 1)));
    showScreen();
    clickRow(1, false);
    auto* sheet = window.findChild<ComposerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->form()->subject()->text(), QStringLiteral("Subject a"));

    // Nothing is saved explicitly here: the new subject can reach the list only through dismissing
    // the sheet, which is awaited before the rows are read again.
    sheet->form()->subject()->setText(QStringLiteral("Renamed"));
    await(sheet->dismiss());
    settle();
    EXPECT_EQ(listed().last(), QStringLiteral("Renamed"));
}

// Entries held for the user carry their actions on their row: a refused one
// is edited or tried again, one that may have gone is sent anyway or
// discarded, and nothing sends either by itself.
TEST_F(DraftsScreenTest, HeldEntriesAreSentAgainOrDiscardedFromTheirRow)
{
    connect({kAnn});
    // Ages of 1, 2 and 3 minutes fix the rows used below: r on row 1, u on row 2 and q on row 3,
    // all under the one outbox label despite their different statuses.
    auto refused = draft(QStringLiteral("r"), kAnn, draft_statuses::notSent, 1);
    refused.failure = QStringLiteral("550 No such user");
    await(store->saveDraft(refused));
    await(store->saveDraft(draft(QStringLiteral("u"), kAnn, draft_statuses::unconfirmed, 2)));
    auto later = draft(QStringLiteral("q"), kAnn, draft_statuses::outbox, 3);
    // An hour is well beyond the minute and the second the timers advance below, so q stays queued
    // to the end and any message sent must be another one.
    later.sendAfter = clock->now().addSecs(3600);
    await(store->saveDraft(later));
    showScreen();
    ASSERT_EQ(listed(),
        (QStringList {QStringLiteral("Outbox, sends automatically"), QStringLiteral("Subject r"),
            QStringLiteral("Subject u"), QStringLiteral("Subject q")}));
    auto* list = screen->list();
    EXPECT_FALSE(list->actionRect(1, HeldAction::edit).isEmpty());
    EXPECT_FALSE(list->actionRect(1, HeldAction::tryAgain).isEmpty());
    EXPECT_FALSE(list->buttonRect(1).isEmpty()) << "a refused message can still be deleted";
    EXPECT_FALSE(list->actionRect(2, HeldAction::sendAnyway).isEmpty());
    EXPECT_TRUE(list->buttonRect(2).isEmpty()) << "Discard stands in for the delete button";
    EXPECT_TRUE(list->actionRect(3, HeldAction::edit).isEmpty()) << "a queued message is not held";
    timers->advance(std::chrono::minutes(1));
    settle();
    EXPECT_TRUE(server->sent.isEmpty()) << "held messages wait for the user";

    // These clicks bypass clickRow() and its settle(), so their results are polled. Discarding u
    // leaves the label, r and q, which makes 3 rows and keeps r on row 1 for the next click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(2, HeldAction::discard).center());
    EXPECT_TRUE(testing::waitUntil([&] { return listed().size() == 3; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(1, HeldAction::tryAgain).center());
    EXPECT_TRUE(testing::waitUntil([&] { return list->actionRect(1, HeldAction::tryAgain).isEmpty(); }))
        << "back in the outbox";
    // The retried message goes out when the timers move on. Its row then disappears, leaving the
    // label and q, which makes 2 rows.
    timers->advance(std::chrono::seconds(1));
    EXPECT_TRUE(testing::waitUntil([&] { return server->sent.size() == 1; }));
    EXPECT_TRUE(testing::waitUntil([&] { return listed().size() == 2; })) << "the list follows the send";
    EXPECT_EQ(server->sent.first().subject, QStringLiteral("Subject r"));
    EXPECT_EQ(listed().last(), QStringLiteral("Subject q"));
}

TEST_F(DraftsScreenTest, EditOpensTheRefusedMessageInTheComposeWindow)
{
    connect({kAnn});
    await(store->saveDraft(draft(QStringLiteral("r"), kAnn, draft_statuses::notSent, 1)));
    showScreen();
    auto* list = screen->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(1, HeldAction::edit).center());
    settle();
    auto* sheet = window.findChild<ComposerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->form()->subject()->text(), QStringLiteral("Subject r"));
}

// One draft's recipients and body, with the subtitle expected from them.
struct SubtitleCase {
    QStringList to;
    QString body;
    QString subtitle;
};

TEST(DraftsListModel, TitlesAndSubtitles)
{
    const QList<SubtitleCase> cases = {
        {{}, QStringLiteral("\n\n  First line\nsecond"), QStringLiteral("First line")},
        {{}, QString(), QString()},
        {{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}, QStringLiteral("Hi"),
            QStringLiteral("To a@x.test, b@x.test · Hi")},
        {{QStringLiteral("a@x.test")}, QStringLiteral("  \n "), QStringLiteral("To a@x.test")},
    };
    for (const auto& scenario : cases) {
        LocalDraft made;
        made.to = scenario.to;
        made.body = scenario.body;
        EXPECT_EQ(DraftsListModel::subtitleOf(made), scenario.subtitle) << scenario.body.toStdString();
    }
    // Without a sendAfter there is no time to name, so the state speaks of being online.
    LocalDraft queued;
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0));
    EXPECT_EQ(DraftsListModel::stateOf(queued, now), QStringLiteral("Sends when online"));
    // 9:00:10 on the same day: seconds are dropped and the date is left out. A day later, below,
    // the date has to be named as well.
    queued.sendAfter = now.addSecs(10);
    EXPECT_EQ(DraftsListModel::stateOf(queued, now), QStringLiteral("Sends at 9:00"));
    queued.sendAfter = now.addDays(1);
    EXPECT_EQ(DraftsListModel::stateOf(queued, now), QStringLiteral("Sends on 6 Jan at 9:00"));

    // Held for the user: what happened instead of a send time, and why.
    LocalDraft refused = queued.withStatus(draft_statuses::notSent, now);
    // The failure text takes the place of the usual recipients and body in the subtitle.
    refused.failure = QStringLiteral("550 no such user");
    EXPECT_EQ(DraftsListModel::stateOf(refused, now), QStringLiteral("Not sent"));
    EXPECT_EQ(DraftsListModel::subtitleOf(refused), QStringLiteral("550 no such user"));
    const auto unsure = queued.withStatus(draft_statuses::unconfirmed, now);
    EXPECT_EQ(DraftsListModel::stateOf(unsure, now), QStringLiteral("May have been sent"));
    EXPECT_TRUE(DraftsListModel::subtitleOf(unsure).contains(QStringLiteral("Check Sent")));
    EXPECT_EQ(DraftsListModel::stateOf(queued.withStatus(draft_statuses::sending, now), now), QStringLiteral("Sending…"));
    // The comparison includes the order of the actions, not just which ones are offered.
    EXPECT_EQ(DraftsListModel::heldActionsOf(refused), (QList {HeldAction::edit, HeldAction::tryAgain}));
    EXPECT_EQ(DraftsListModel::heldActionsOf(unsure), (QList {HeldAction::sendAnyway, HeldAction::discard}));
    EXPECT_TRUE(DraftsListModel::heldActionsOf(queued).isEmpty());

    LocalDraft untitled;
    EXPECT_EQ(DraftsListModel::titleOf(untitled), QStringLiteral("(no subject)"));
    untitled.subject = QString();
    EXPECT_EQ(DraftsListModel::titleOf(untitled), QString());
}

} // namespace
} // namespace ostrel
