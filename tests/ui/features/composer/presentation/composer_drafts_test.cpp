// Closing the compose window without sending: what is kept as a draft, and
// a draft opened again.

#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "core/theme/plain_tool_tip.h"
#include "features/composer/presentation/composer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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
using testing::replySeed;
using testing::settle;
using testing::storedDraft;

// How a compose window is closed without sending.
enum class CloseBy { escape, veil, closeButton, handleDrag };

// Closes the sheet by one of the user's own gestures and not through dismiss(), so the event
// handling of each gesture is exercised too.
void closeSheet(ComposerSheet* sheet, CloseBy means)
{
    switch (means) {
    case CloseBy::escape:
        // The key goes to the recipient field, so closing has to work while a field inside the
        // form receives the keys.
        QTest::keyClick(sheet->form()->to(), Qt::Key_Escape);
        break;
    case CloseBy::veil:
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case CloseBy::closeButton:
        sheet->form()->closeButton()->click();
        break;
    case CloseBy::handleDrag: {
        QWidget* handle = nullptr;
        // The handle is looked up by its tooltip, so a change to that wording has to be made here
        // as well.
        for (auto* child : sheet->findChildren<QWidget*>()) {
            if (child->toolTip() == plainToolTipMarkup(QStringLiteral("Drag down to close"))) {
                handle = child;
            }
        }
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 5));
        // The move is built by hand to carry the held left button: a move event has no button of
        // its own, but its set of pressed buttons must contain the left one to count as a drag.
        // From y 5 to y 120 the pointer travels 115 pixels down.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 120), handle->mapToGlobal(QPointF(20, 120)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, 120));
        break;
    }
    }
    // Saving and deleting the sheet go on after the gesture returns; the caller checks both, so
    // they have to finish here.
    settle();
}

TEST_F(ComposerSheetTest, EveryWayOfClosingSavesTheMessageAsADraft)
{
    connect({kAnn});
    for (const CloseBy means : {CloseBy::escape, CloseBy::veil, CloseBy::closeButton, CloseBy::handleDrag}) {
        auto* sheet = open();
        type(sheet->form()->subject(), QStringLiteral("  Lunch  "));
        // The id is read while the sheet still exists; after closeSheet() the pointer must not be
        // used, and the QPointer tells whether the sheet is really gone.
        const QString id = sheet->draftId();
        QPointer<ComposerSheet> alive = sheet;
        closeSheet(sheet, means);

        EXPECT_FALSE(alive) << "close " << static_cast<int>(means);
        const auto saved = drafts();
        ASSERT_EQ(saved.size(), 1) << "close " << static_cast<int>(means);
        EXPECT_EQ(saved.first().id, id);
        // The spaces typed around the subject are trimmed when the draft is stored.
        EXPECT_EQ(saved.first().subject, QStringLiteral("Lunch"));
        EXPECT_EQ(saved.first().status, draft_statuses::draft);
        // The store is shared by the four passes, so the draft is removed to let the next pass
        // expect exactly one again.
        await(store->deleteDraft(kAnn, id));
        // The manual clock stands still unless moved; one microsecond keeps the next sheet from
        // opening at the very same instant as this one.
        clock->advanceMicros(1);
    }
}

// One way to open a sheet, edit it and close it. The status in draftStatus is read only when
// fromDraft is set, and connected decides whether a mailbox exists at all.
struct CloseCase {
    const char* name;
    bool connected;
    bool fromDraft;
    QString draftStatus;
    bool fromSeed;
    // Applied to the open sheet before it closes.
    std::function<void(ComposerForm&)> edit;
    // What the store holds afterwards: the draft's status, or none.
    std::optional<QString> storedStatus;
};

class SaveOnCloseTest : public testing::ComposerTest, public ::testing::WithParamInterface<CloseCase> { };

TEST_P(SaveOnCloseTest, StoresWhatTheRulesSay)
{
    const auto& scenario = GetParam();
    if (scenario.connected) {
        connect({kAnn});
    }
    std::optional<LocalDraft> draft;
    if (scenario.fromDraft) {
        draft = storedDraft(scenario.draftStatus);
        // The draft is stored before it is opened, as it would be in use, so a case can tell a
        // draft that was removed or left alone from one that was never there.
        await(store->saveDraft(*draft));
    }
    auto* sheet = open(draft, scenario.fromSeed ? std::optional(replySeed()) : std::nullopt);
    scenario.edit(*sheet->form());
    // Waiting for dismiss() lets the save or removal finish before the store is read.
    await(sheet->dismiss());

    const auto stored = drafts();
    // An empty status means that the store must hold no draft at all, not a draft without a
    // status.
    if (!scenario.storedStatus) {
        EXPECT_TRUE(stored.isEmpty());
        return;
    }
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().status, *scenario.storedStatus);
    // None of the cases starts with a send time, so closing must not bring one in, the reopened
    // outbox entry included.
    EXPECT_FALSE(stored.first().sendAfter);
}

const auto kNoEdit = [](ComposerForm&) {};
// Leaves the attachments in place. The body is set to blanks and a line break instead of being
// cleared, so a body of white space has to count as empty.
const auto kClearFields = [](ComposerForm& form) {
    for (auto* field : {form.to(), form.cc(), form.bcc(), form.subject()}) {
        field->clear();
    }
    form.body()->setPlainText(QStringLiteral("  \n "));
};
// Takes the attachments off as well, which is the whole difference between a draft that is removed
// and one that is kept for its file.
const auto kClearAll = [](ComposerForm& form) {
    kClearFields(form);
    for (auto* remove : form.chipsRow()->findChildren<QToolButton*>()) {
        remove->click();
    }
};
const auto kTypeBody = [](ComposerForm& form) { form.body()->setPlainText(QStringLiteral("Hello")); };

// The two cleared cases start from the same stored draft with one attachment: kClearAll leaves
// nothing and the draft goes, kClearFields leaves the file and the draft stays. The case names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Composer, SaveOnCloseTest,
    ::testing::Values(CloseCase {"EmptyNewMessage", true, false, {}, false, kNoEdit, std::nullopt},
        CloseCase {"ClearedDraftIsRemoved", true, true, draft_statuses::draft, false, kClearAll, std::nullopt},
        CloseCase {"ADraftOfOnlyAttachmentsIsKept", true, true, draft_statuses::draft, false, kClearFields,
            draft_statuses::draft},
        CloseCase {
            "ReopenedOutboxStaysQueued", true, true, draft_statuses::outbox, false, kNoEdit, draft_statuses::outbox},
        CloseCase {"UntouchedReplyIsKept", true, false, {}, true, kNoEdit, draft_statuses::draft},
        CloseCase {"NoMailboxSavesNothing", false, false, {}, false, kTypeBody, std::nullopt},
        CloseCase {"NoMailboxLeavesTheOpenedDraft", false, true, draft_statuses::draft, false, kTypeBody,
            draft_statuses::draft}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing typed is lost when the program ends without the window closing:
// the draft is stored a moment after the typing stops, and every few seconds
// while it goes on.
TEST_F(ComposerSheetTest, WhatIsTypedIsStoredWhileTheWindowIsOpen)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->subject(), QStringLiteral("Plans"));
    // Stops one millisecond short of the pause, so the next single millisecond lands exactly on it
    // and shows where the limit lies.
    timers->advance(ComposerSheet::kSaveWhenQuiet - 1ms);
    EXPECT_TRUE(drafts().isEmpty()) << "not while the typing goes on";
    timers->advance(1ms);
    ASSERT_EQ(drafts().size(), 1);
    EXPECT_EQ(drafts().first().subject, QStringLiteral("Plans"));

    // Typing without a pause long enough: stored anyway, every few seconds.
    for (int key = 0; key < 5; ++key) {
        // Each insertion comes one millisecond before the pause would end, so the pause never runs
        // out. A stored body can then come only from the save that does not wait for quiet, which
        // needs the five steps together to reach kSaveAtLeastEvery.
        sheet->form()->body()->insertPlainText(QStringLiteral("x"));
        timers->advance(ComposerSheet::kSaveWhenQuiet - 1ms);
    }
    EXPECT_FALSE(drafts().first().body.isEmpty());

    // Emptied again, the window leaves no draft behind when it closes.
    sheet->form()->subject()->clear();
    sheet->form()->body()->clear();
    // Time passes with the fields already empty, so a timed save may run before the close. A draft
    // was stored earlier in this test, so closing has to leave the store without it, not merely
    // skip a save.
    timers->advance(ComposerSheet::kSaveAtLeastEvery);
    await(sheet->dismiss());
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(ComposerSheetTest, AReopenedOutboxEntryIsStoredOnlyWhenTheWindowCloses)
{
    connect({kAnn});
    const auto queued = storedDraft(draft_statuses::outbox);
    await(store->saveDraft(queued));
    auto* sheet = open(queued);
    type(sheet->form()->subject(), QStringLiteral("Half-chang"));
    // After this long an ordinary draft would have been stored. An outbox entry is waiting to go
    // out, so the stored copy has to keep its old subject until the window closes.
    timers->advance(ComposerSheet::kSaveAtLeastEvery);
    EXPECT_EQ(drafts().first().subject, queued.subject) << "never sent half-edited";
    type(sheet->form()->subject(), QStringLiteral("Half-changed"));
    await(sheet->dismiss());
    EXPECT_EQ(drafts().first().subject, QStringLiteral("Half-changed"));
}

TEST_F(ComposerSheetTest, AReopenedDraftFillsEveryField)
{
    connect({kAnn});
    // The draft is passed in without being stored first, so the fields have to be filled from the
    // object itself.
    auto* sheet = open(storedDraft());
    auto& form = *sheet->form();
    EXPECT_EQ(form.title()->text(), QStringLiteral("New message"));
    EXPECT_EQ(form.subject()->text(), QStringLiteral("Plans"));
    EXPECT_FALSE(form.includeSignature()->isChecked());
    // Nothing here creates this file; the path is expected back just as the draft holds it.
    EXPECT_EQ(sheet->attachmentPaths(), QStringList {QStringLiteral("/tmp/agenda.pdf")});
    // The draft has no copy recipients, so the button that offers the row is shown in place of the
    // row. Visibility is asked relative to the sheet, so it does not depend on the state of the
    // windows above it.
    EXPECT_TRUE(form.ccButton()->isVisibleTo(sheet));
    EXPECT_FALSE(form.ccRow()->isVisibleTo(sheet));
}

} // namespace
} // namespace ostrel
