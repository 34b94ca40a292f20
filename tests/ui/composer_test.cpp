#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "core/theme/plain_tool_tip.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/new_writing_action_dialog.h"
#include "support/platform_dev_server.h"
#include "support/raw_http_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::await;
using testing::kAnn;
using testing::kBob;
using testing::kCarl;
using testing::RawHttpServer;
using testing::settle;
using testing::waitUntil;

LocalDraft storedDraft(const QString& status = draft_statuses::draft)
{
    LocalDraft draft;
    draft.id = QStringLiteral("d-7");
    draft.accountId = kAnn;
    draft.to = {QStringLiteral("zoe@example.test")};
    draft.subject = QStringLiteral("Plans");
    draft.body = QStringLiteral("See you at nine.");
    draft.status = status;
    draft.includeSignature = false;
    draft.attachmentPaths = {QStringLiteral("/tmp/agenda.pdf")};
    draft.updatedAt = QDateTime(QDate(2026, 1, 4), QTime(8, 0));
    return draft;
}

ReplySeed replySeed()
{
    return ReplySeed {
        .kind = DraftKind::reply,
        .to = {QStringLiteral("zoe@example.test")},
        .cc = {},
        .subject = QStringLiteral("Re: Plans"),
        .quoted = QStringLiteral("On 2026-01-04 at 8:00, zoe@example.test wrote:\n> Nine?"),
        .inReplyTo = QStringLiteral("m-1"),
        .threadRemoteId = QStringLiteral("t-1"),
        .rfcInReplyTo = QStringLiteral("<m1@example.test>"),
        .rfcReferences = {QStringLiteral("<m1@example.test>")},
        .forwardOf = std::nullopt,
    };
}

class ComposerSheetTest : public testing::ComposerTest {
protected:
    static void type(QLineEdit* field, const QString& text) { field->setText(text); }
};

// How a compose window is closed without sending.
enum class CloseBy { escape, veil, closeButton, handleDrag };

void closeSheet(ComposerSheet* sheet, CloseBy means)
{
    switch (means) {
    case CloseBy::escape:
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
        for (auto* child : sheet->findChildren<QWidget*>()) {
            if (child->toolTip() == plainToolTipMarkup(QStringLiteral("Drag down to close"))) {
                handle = child;
            }
        }
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 120), handle->mapToGlobal(QPointF(20, 120)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, 120));
        break;
    }
    }
    settle();
}

TEST_F(ComposerSheetTest, EveryWayOfClosingSavesTheMessageAsADraft)
{
    connect({kAnn});
    for (const CloseBy means : {CloseBy::escape, CloseBy::veil, CloseBy::closeButton, CloseBy::handleDrag}) {
        auto* sheet = open();
        type(sheet->form()->subject(), QStringLiteral("  Lunch  "));
        const QString id = sheet->draftId();
        QPointer<ComposerSheet> alive = sheet;
        closeSheet(sheet, means);

        EXPECT_FALSE(alive) << "close " << static_cast<int>(means);
        const auto saved = drafts();
        ASSERT_EQ(saved.size(), 1) << "close " << static_cast<int>(means);
        EXPECT_EQ(saved.first().id, id);
        EXPECT_EQ(saved.first().subject, QStringLiteral("Lunch"));
        EXPECT_EQ(saved.first().status, draft_statuses::draft);
        await(store->deleteDraft(kAnn, id));
        clock->advanceMicros(1);
    }
}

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
        await(store->saveDraft(*draft));
    }
    auto* sheet = open(draft, scenario.fromSeed ? std::optional(replySeed()) : std::nullopt);
    scenario.edit(*sheet->form());
    await(sheet->dismiss());

    const auto stored = drafts();
    if (!scenario.storedStatus) {
        EXPECT_TRUE(stored.isEmpty());
        return;
    }
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().status, *scenario.storedStatus);
    EXPECT_FALSE(stored.first().sendAfter);
}

const auto kNoEdit = [](ComposerForm&) {};
const auto kClearAll = [](ComposerForm& form) {
    for (auto* field : {form.to(), form.cc(), form.bcc(), form.subject()}) {
        field->clear();
    }
    form.body()->setPlainText(QStringLiteral("  \n "));
};
const auto kTypeBody = [](ComposerForm& form) { form.body()->setPlainText(QStringLiteral("Hello")); };

INSTANTIATE_TEST_SUITE_P(Composer, SaveOnCloseTest,
    ::testing::Values(CloseCase {"EmptyNewMessage", true, false, {}, false, kNoEdit, std::nullopt},
        CloseCase {"ClearedDraftIsRemoved", true, true, draft_statuses::draft, false, kClearAll, std::nullopt},
        CloseCase {
            "ReopenedOutboxStaysQueued", true, true, draft_statuses::outbox, false, kNoEdit, draft_statuses::outbox},
        CloseCase {"UntouchedReplyIsKept", true, false, {}, true, kNoEdit, draft_statuses::draft},
        CloseCase {"NoMailboxSavesNothing", false, false, {}, false, kTypeBody, std::nullopt},
        CloseCase {"NoMailboxLeavesTheOpenedDraft", false, true, draft_statuses::draft, false, kTypeBody,
            draft_statuses::draft}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerSheetTest, AReplyStartsAboveTheQuotationAndKeepsItsThreading)
{
    connect({kAnn});
    auto* sheet = open(std::nullopt, replySeed());
    auto& form = *sheet->form();
    EXPECT_EQ(form.title()->text(), QStringLiteral("Reply"));
    EXPECT_EQ(form.to()->text(), QStringLiteral("zoe@example.test"));
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("\n\n") + replySeed().quoted);
    EXPECT_EQ(form.body()->textCursor().position(), 0);

    await(sheet->dismiss());
    const auto saved = drafts();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().kind, DraftKind::reply);
    EXPECT_EQ(saved.first().inReplyTo, QStringLiteral("m-1"));
    EXPECT_EQ(saved.first().rfcReferences, QStringList {QStringLiteral("<m1@example.test>")});
}

TEST_F(ComposerSheetTest, AReopenedDraftFillsEveryField)
{
    connect({kAnn});
    auto* sheet = open(storedDraft());
    auto& form = *sheet->form();
    EXPECT_EQ(form.title()->text(), QStringLiteral("New message"));
    EXPECT_EQ(form.subject()->text(), QStringLiteral("Plans"));
    EXPECT_FALSE(form.includeSignature()->isChecked());
    EXPECT_EQ(sheet->attachmentPaths(), QStringList {QStringLiteral("/tmp/agenda.pdf")});
    EXPECT_TRUE(form.ccButton()->isVisibleTo(sheet));
    EXPECT_FALSE(form.ccRow()->isVisibleTo(sheet));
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
    Q_EMIT form.from()->activated(1);
    settle();
    EXPECT_EQ(sheet->sender(), kBob);
    ASSERT_TRUE(form.signatureRow()->isVisibleTo(sheet));
    EXPECT_EQ(form.signatureText()->text(), QStringLiteral("Include signature · Bob"));

    type(form.subject(), QStringLiteral("Hi"));
    await(sheet->dismiss());
    ASSERT_EQ(drafts(kBob).size(), 1);
    EXPECT_TRUE(drafts(kBob).first().includeSignature);
}

TEST_F(ComposerSheetTest, WithOneMailboxThereIsNoFromList)
{
    connect({kAnn});
    auto* sheet = open();
    EXPECT_FALSE(sheet->form()->fromRow()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->sender(), kAnn);
    EXPECT_TRUE(sheet->form()->send()->isEnabled());
}

TEST_F(ComposerSheetTest, SendRefusesWithoutAMailboxOrARecipient)
{
    auto* sheet = open();
    EXPECT_FALSE(sheet->form()->send()->isEnabled());
    sheet->send();
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("Connect a mailbox before sending."));
    await(sheet->dismiss());

    connect({kAnn});
    sheet = open();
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
    notice->findChild<QPushButton*>(QStringLiteral("messageBarAction"))->click();
    settle();
    clock->set(clock->now().addSecs(11));
    timers->advance(6s);
    settle();

    EXPECT_TRUE(server->sent.isEmpty());
    const auto kept = drafts();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().status, draft_statuses::draft);
    EXPECT_FALSE(kept.first().sendAfter);
}

TEST_F(ComposerSheetTest, UndoAfterTheMessageWentOutChangesNothing)
{
    connect({kAnn});
    auto* sheet = open();
    type(sheet->form()->to(), QStringLiteral("zoe@example.test"));
    const QString id = sheet->draftId();
    sheet->send();
    settle();
    QPointer<QPushButton> undo = noticeBar()->findChild<QPushButton*>(QStringLiteral("messageBarAction"));
    clock->set(clock->now().addSecs(11));
    timers->advance(10s);
    settle();
    ASSERT_EQ(server->sent.size(), 1);

    // The notice says so and offers no Undo any more; an Undo that still
    // reaches the engine changes nothing.
    EXPECT_FALSE(undo);
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("Sent"));
    await(mail->cancelSend(kAnn, id));
    EXPECT_EQ(server->sent.size(), 1);
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(ComposerSheetTest, FilesComeFromThePickerAndFromDropsAndCanBeTakenOff)
{
    connect({kAnn});
    auto* sheet = open();
    pickedFiles = {QStringLiteral("/home/ann/report.pdf"), QString()};
    sheet->form()->attach()->click();
    QMimeData dropped;
    dropped.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/home/ann/photo.jpg")), QUrl(QStringLiteral("https://x.test/"))});
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &drop);
    settle();
    EXPECT_EQ(sheet->attachmentPaths(),
        (QStringList {QStringLiteral("/home/ann/report.pdf"), QStringLiteral("/home/ann/photo.jpg")}));
    ASSERT_TRUE(sheet->form()->chipsRow()->isVisibleTo(sheet));

    for (auto* remove : sheet->form()->chipsRow()->findChildren<QToolButton*>()) {
        if (remove->toolTip() == plainToolTipMarkup(QStringLiteral("Remove report.pdf"))) {
            remove->click();
        }
    }
    settle();
    EXPECT_EQ(sheet->attachmentPaths(), QStringList {QStringLiteral("/home/ann/photo.jpg")});
}

TEST_F(ComposerSheetTest, AiHelpNeedsABodyAModelOrASignIn)
{
    connect({kAnn});
    auto* sheet = open();
    auto& form = *sheet->form();
    form.improve()->click();
    EXPECT_FALSE(form.error()->isVisibleTo(sheet)) << "an empty body asks nothing";

    form.body()->setPlainText(QStringLiteral("draft text"));
    form.improve()->click();
    EXPECT_EQ(form.error()->text(), QStringLiteral("Sign in from Settings to use Included AI."));

    await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), QStringLiteral("http://127.0.0.1:9")));
    await(aiSettings->setMode(AiProviderMode::local));
    await(aiSettings->setLocalEndpoint(QString(), QStringLiteral("http://127.0.0.1:9")));
    form.improve()->click();
    EXPECT_EQ(form.error()->text(), QStringLiteral("Set a local model in Settings first."));
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("draft text"));
}

std::vector<QByteArray> ollamaLines(const QStringList& words)
{
    std::vector<QByteArray> lines;
    for (const auto& word : words) {
        lines.push_back(R"({"response":")" + word.toUtf8()
            + R"(","done":false})"
              "\n");
    }
    lines.push_back(R"({"response":"","done":true})"
                    "\n");
    return lines;
}

TEST_F(ComposerSheetTest, ALocalModelStreamsIntoTheSuggestionWhichCanReplaceTheBody)
{
    connect({kAnn});
    const auto model = RawHttpServer::trickling(
        ollamaLines({QStringLiteral("Dear "), QStringLiteral("Zoe")}), 10ms, "application/x-ndjson");
    await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), model->url(QStringLiteral("")).toString()));
    await(aiSettings->setMode(AiProviderMode::local));
    auto* sheet = open();
    auto& form = *sheet->form();
    form.body()->setPlainText(QStringLiteral("dear zoe"));

    sheet->chooseWritingAction(sheet->writingActionEntries().first().id);
    ASSERT_TRUE(waitUntil([&] { return form.suggestion()->text() == QStringLiteral("Dear Zoe"); }));
    EXPECT_TRUE(sheet->assistant().state().value().busy) << "shown before the stream ends";
    EXPECT_EQ(form.improve()->text(), QStringLiteral("Summarize…"));
    EXPECT_FALSE(form.useSuggestion()->isEnabled());
    EXPECT_TRUE(form.cancelAi()->isVisibleTo(sheet));

    model->releaseLastPiece();
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_FALSE(form.cancelAi()->isVisibleTo(sheet));
    form.useSuggestion()->click();
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("Dear Zoe"));
    EXPECT_FALSE(form.suggestionBox()->isVisibleTo(sheet));
}

TEST_F(ComposerSheetTest, AnUnreachableLocalModelSaysSoAndKeepsTheBody)
{
    connect({kAnn});
    const auto gone = RawHttpServer::hangingUp();
    await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), gone->url(QStringLiteral("")).toString()));
    await(aiSettings->setMode(AiProviderMode::local));
    auto* sheet = open();
    sheet->form()->body()->setPlainText(QStringLiteral("keep me"));
    sheet->form()->improve()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("The local model is unreachable. Is Ollama running?"));
    EXPECT_EQ(sheet->form()->body()->toPlainText(), QStringLiteral("keep me"));
}

// The hosted service is the development stand-in, slowed so that a stream
// can be watched while it runs.
class HostedAiTest : public ComposerSheetTest {
protected:
    void SetUp() override
    {
        ComposerSheetTest::SetUp();
        usePlatform(dev.platformUrl(), dev.intelligenceUrl());
        await(session->signIn(
            QStringLiteral("Ostrel tests"), QStringLiteral("dev@ostrel.test"), QStringLiteral("ostrel-dev")));
        ASSERT_TRUE(session->state().value().isSignedIn());
        connect({kAnn});
    }

    testing::PlatformDevServer dev {
        {QStringLiteral("--token-delay-ms"), QStringLiteral("150"), QStringLiteral("--quiet")}};
};

TEST_F(HostedAiTest, TheAnswerStreamsInAndTheCreditsFollow)
{
    auto* sheet = open();
    auto& form = *sheet->form();
    ASSERT_TRUE(form.credits()->isVisibleTo(sheet));
    const QString creditsBefore = form.credits()->text();
    form.body()->setPlainText(QStringLiteral("i cant make it tomorrow. lets meet friday instead, ok?"));
    form.improve()->click();
    EXPECT_EQ(form.improve()->text(), QStringLiteral("Improving…"));

    ASSERT_TRUE(waitUntil([&] { return !form.suggestion()->text().isEmpty(); }));
    EXPECT_TRUE(sheet->assistant().state().value().busy) << "the first words show before the stream ends";
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_TRUE(form.suggestionBox()->isVisibleTo(sheet));
    EXPECT_TRUE(form.creditsUsed()->text().endsWith(QStringLiteral(" credits used")));
    EXPECT_FALSE(form.error()->isVisibleTo(sheet));
    EXPECT_TRUE(waitUntil([&] { return form.credits()->text() != creditsBefore; })) << "the balance is read again";
}

TEST_F(HostedAiTest, CancelStopsTheRequestQuietlyAndKeepsWhatArrived)
{
    auto* sheet = open();
    auto& form = *sheet->form();
    form.body()->setPlainText(
        QStringLiteral("thanks for the notes. i will send the revised plan on monday and we can review it together."));
    form.improve()->click();
    ASSERT_TRUE(waitUntil([&] { return !form.suggestion()->text().isEmpty(); }));

    form.cancelAi()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    const QString partial = form.suggestion()->text();
    EXPECT_FALSE(partial.isEmpty());
    EXPECT_FALSE(form.error()->isVisibleTo(sheet));
    QTest::qWait(400);
    EXPECT_EQ(form.suggestion()->text(), partial) << "nothing is read after Cancel";
    form.keepMine()->click();
    EXPECT_FALSE(form.suggestionBox()->isVisibleTo(sheet));
    EXPECT_TRUE(form.body()->toPlainText().startsWith(QStringLiteral("thanks")));
}

TEST_F(HostedAiTest, ClosingTheWindowWhileTheAnswerStreamsAbandonsTheRequest)
{
    auto* sheet = open();
    sheet->form()->body()->setPlainText(QStringLiteral("could you send me the slides from yesterday? thanks a lot."));
    sheet->form()->improve()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->form()->suggestion()->text().isEmpty(); }));
    QPointer<ComposerSheet> alive = sheet;
    await(sheet->dismiss());
    settle();
    EXPECT_FALSE(alive);
    QTest::qWait(300);
    EXPECT_EQ(drafts().size(), 1) << "the body is kept as a draft";
}

TEST_F(HostedAiTest, CustomActionsAreSavedUpToTen)
{
    auto* sheet = open();
    QWidget* opened = nullptr;
    QObject::connect(sheet, &ComposerSheet::actionDialogOpened, [&](QWidget* dialog) { opened = dialog; });

    sheet->chooseWritingAction(QStringLiteral("new"));
    auto* dialog = qobject_cast<NewWritingActionDialog*>(opened);
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("   "));
    settle();
    const int instructionHeight = dialog->instructionField()->height();
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->message(), QStringLiteral("Give the action a name."));
    settle();
    EXPECT_EQ(dialog->instructionField()->height(), instructionHeight) << "the dialog grows to show the message";
    dialog->nameField()->clear();
    QTest::keyClicks(dialog->nameField(), QString(41, QLatin1Char('n')));
    EXPECT_EQ(dialog->nameField()->text().size(), 40);
    dialog->nameField()->setText(QStringLiteral("Bullet points"));
    dialog->instructionField()->setPlainText(QStringLiteral("Turn this into a short bulleted list."));
    dialog->saveButton()->click();
    const auto saved = [&] {
        return std::ranges::any_of(
            sheet->customActions(), [](const auto& action) { return action.name == QStringLiteral("Bullet points"); });
    };
    ASSERT_TRUE(waitUntil(saved));
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("Action saved to your account."));
    EXPECT_TRUE(std::ranges::any_of(sheet->writingActionEntries(),
        [](const MenuEntry& entry) { return entry.label == QStringLiteral("Bullet points"); }));

    for (auto count = await(platform->composeActions()).size(); count < 10; ++count) {
        await(platform->createComposeAction(QStringLiteral("Action %1").arg(count), QStringLiteral("Do it.")));
    }
    await(sheet->dismiss());
    sheet = open();
    waitUntil([&] { return sheet->customActions().size() == 10; });
    ASSERT_EQ(sheet->customActions().size(), 10);
    opened = nullptr;
    QObject::connect(sheet, &ComposerSheet::actionDialogOpened, [&](QWidget* dialog) { opened = dialog; });
    sheet->chooseWritingAction(QStringLiteral("new"));
    EXPECT_EQ(opened, nullptr) << "the 11th cannot even be started";
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("You can save up to 10 custom actions."));
}

} // namespace
} // namespace ostrel
