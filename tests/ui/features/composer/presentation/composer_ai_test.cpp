// Help with writing: a local model, the hosted service and its credits,
// cancelling, and custom writing actions.

#include "composer_fixture.h"
#include "core/errors/ostrel_exception.h"
#include "core/theme/elided_label.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/new_writing_action_dialog.h"
#include "support/platform_dev_server.h"
#include "support/raw_http_server.h"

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
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::await;
using testing::ComposerSheetTest;
using testing::kAnn;
using testing::RawHttpServer;
using testing::settle;
using testing::waitUntil;

// Goes through the reasons a click is refused, one after another: no text, then no sign-in for the
// included AI that is the default, then local mode without a model. The body must survive each
// refusal.
TEST_F(ComposerSheetTest, AiHelpNeedsABodyAModelOrASignIn)
{
    connect({kAnn});
    auto* sheet = open();
    auto& form = *sheet->form();
    form.improve()->click();
    // isVisibleTo asks whether the label would show if the sheet did, so the answer does not
    // depend on the sheet being on screen.
    EXPECT_FALSE(form.error()->isVisibleTo(sheet)) << "an empty body asks nothing";

    form.body()->setPlainText(QStringLiteral("draft text"));
    form.improve()->click();
    EXPECT_EQ(form.error()->text(), QStringLiteral("Sign in from Settings to use Included AI."));

    // Names a model, switches to local mode and then clears the name, which leaves local mode on
    // with nothing to run. The message below is about the missing model and not an unreachable
    // server, so the check comes before any request.
    await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), QStringLiteral("http://127.0.0.1:9")));
    await(aiSettings->setMode(AiProviderMode::local));
    await(aiSettings->setLocalEndpoint(QString(), QStringLiteral("http://127.0.0.1:9")));
    form.improve()->click();
    EXPECT_EQ(form.error()->text(), QStringLiteral("Set a local model in Settings first."));
    EXPECT_EQ(form.body()->toPlainText(), QStringLiteral("draft text"));
}

// One JSON object on each line, as Ollama streams them: a line for each word and a closing one
// with done set, so two words make three lines. The words are inserted without escaping, so a
// quote or backslash in them would break the JSON.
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

// The last line of the stream is held back until releaseLastPiece(). That gives a steady moment
// with the full text on screen while the request is still running, in which the busy state can be
// checked without racing the server.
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
    // The button shows the action that is running, here the first entry of the menu, rather than
    // its usual label.
    EXPECT_EQ(form.improve()->text(), QStringLiteral("Summarize…"));
    // A suggestion cannot be taken while words may still be added to it.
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
    // Busy is waited for instead of the message, so a request that ends in some other way fails on
    // the next line and shows the text it left.
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("The local model is unreachable. Is Ollama running?"));
    EXPECT_EQ(sheet->form()->body()->toPlainText(), QStringLiteral("keep me"));
}

// The AI works on the user's own words: the quotation of the answered
// message is never rewritten, a selection is all that is rewritten, and
// "Use this version" is one step Ctrl+Z takes back.
class UseThisVersion : public ComposerSheetTest {
protected:
    // Runs "Improve writing" against a local model that answers "Dear Zoe",
    // and uses its answer.
    void improveAndUse(ComposerSheet* sheet)
    {
        // The server lives no longer than this call, so the answer has to be complete before the
        // helper returns.
        const auto model = RawHttpServer::trickling(
            ollamaLines({QStringLiteral("Dear "), QStringLiteral("Zoe")}), 10ms, "application/x-ndjson");
        await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), model->url(QStringLiteral("")).toString()));
        await(aiSettings->setMode(AiProviderMode::local));
        sheet->form()->improve()->click();
        // A failed ASSERT leaves only this helper. The test that called it goes on and then fails
        // in its own comparison.
        ASSERT_TRUE(waitUntil([&] { return sheet->form()->suggestion()->text() == QStringLiteral("Dear Zoe"); }));
        model->releaseLastPiece();
        ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
        sheet->form()->useSuggestion()->click();
    }
};

TEST_F(UseThisVersion, RewritesTheOwnTextAboveTheQuotationAndUndoesInOneStep)
{
    connect({kAnn});
    auto* sheet = open(std::nullopt, testing::replySeed());
    auto* body = sheet->form()->body();
    // The body of a reply already holds the quotation, so the user's words are typed in front of
    // it.
    body->moveCursor(QTextCursor::Start);
    body->insertPlainText(QStringLiteral("dear zoe"));
    const QString typed = body->toPlainText();

    improveAndUse(sheet);
    // The answer replaces "dear zoe" alone: the blank line and the quotation after it have to come
    // out exactly as they were seeded.
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Dear Zoe\n\n") + testing::replySeed().quoted);
    // One undo must bring back what was typed. Replacing the text with setPlainText() would fail
    // here, since that clears the undo history.
    body->undo();
    EXPECT_EQ(body->toPlainText(), typed);
}

TEST_F(UseThisVersion, RewritesOnlyTheSelection)
{
    connect({kAnn});
    auto* sheet = open();
    auto* body = sheet->form()->body();
    body->setPlainText(QStringLiteral("Hello,\ndear zoe\nBye"));
    QTextCursor selection(body->document());
    // "Hello," fills positions 0 to 5 and the line break 6, so 7 to 15 covers the eight characters
    // of "dear zoe". The lines around it must come back unchanged.
    selection.setPosition(7);
    selection.setPosition(15, QTextCursor::KeepAnchor);
    body->setTextCursor(selection);

    improveAndUse(sheet);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Hello,\nDear Zoe\nBye"));
}

// Where a request goes is read before the first one leaves: a window used
// before the settings were read sends to the local model the user chose,
// never to the hosted service.
TEST_F(ComposerSheetTest, ARequestWaitsForTheSettingsAndFollowsTheLocalChoice)
{
    connect({kAnn});
    const auto model = RawHttpServer::trickling(
        ollamaLines({QStringLiteral("Dear "), QStringLiteral("Zoe")}), 10ms, "application/x-ndjson");
    await(aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), model->url(QStringLiteral("")).toString()));
    await(aiSettings->setMode(AiProviderMode::local));
    // As at start: the stored choice not read yet.
    aiSettings = std::make_shared<AiSettingsController>(secrets);
    // A new controller over the same secrets reports the default until it has read them. A request
    // that went by this state would head for the hosted service instead of the local model.
    ASSERT_EQ(aiSettings->state().value().mode, AiProviderMode::managed);

    // Opened after the controller was replaced, so the window works with the one that has not read
    // anything yet.
    auto* sheet = open();
    sheet->form()->body()->setPlainText(QStringLiteral("dear zoe"));
    sheet->form()->improve()->click();
    // If the suggestion does not come, the form's message is printed, which tells where the
    // request went instead.
    EXPECT_TRUE(waitUntil([&] { return sheet->form()->suggestion()->text() == QStringLiteral("Dear Zoe"); }))
        << sheet->form()->error()->text().toStdString();
    model->releaseLastPiece();
}

// A key store that cannot be read, as a locked keyring.
class LockedVault final : public SecretVault {
public:
    // These functions contain no co_await or co_return, so they are not coroutines: the exception
    // leaves the call itself and is not kept in a task until someone awaits it.
    QCoro::Task<std::optional<QString>> read(QString) override { throw OstrelException(QStringLiteral("locked")); }
    QCoro::Task<void> write(QString, QString) override { throw OstrelException(QStringLiteral("locked")); }
    QCoro::Task<void> remove(QString) override { throw OstrelException(QStringLiteral("locked")); }
};

TEST_F(ComposerSheetTest, SettingsThatCannotBeReadSendNothingAndSayWhy)
{
    connect({kAnn});
    // Until a read succeeds the controller has only its default, which is the hosted service. A
    // failed read must not be taken for that choice, or the text would go somewhere the user may
    // have ruled out.
    aiSettings = std::make_shared<AiSettingsController>(std::make_shared<LockedVault>());
    auto* sheet = open();
    sheet->form()->body()->setPlainText(QStringLiteral("keep me"));
    sheet->form()->improve()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_EQ(sheet->form()->error()->text(),
        QStringLiteral("Your AI settings could not be read, so nothing was sent. Check them in Settings."));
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

    // The delay between words sets the scale for the waits below: a watch of 400 ms spans at least
    // two further words. Shortening those watches or lengthening the delay would let a stream that
    // is still being read go unnoticed.
    testing::PlatformDevServer dev {
        {QStringLiteral("--token-delay-ms"), QStringLiteral("150"), QStringLiteral("--quiet")}};
};

TEST_F(HostedAiTest, TheAnswerStreamsInAndTheCreditsFollow)
{
    auto* sheet = open();
    auto& form = *sheet->form();
    ASSERT_TRUE(form.credits()->isVisibleTo(sheet));
    // Taken before the request, because the balance is later recognised only by being different
    // from this text.
    const QString creditsBefore = form.credits()->text();
    form.body()->setPlainText(QStringLiteral("i cant make it tomorrow. lets meet friday instead, ok?"));
    form.improve()->click();
    // Read straight after the click, without running the event loop, so the label has to change
    // within the click itself.
    EXPECT_EQ(form.improve()->text(), QStringLiteral("Improving…"));

    ASSERT_TRUE(waitUntil([&] { return !form.suggestion()->text().isEmpty(); }));
    EXPECT_TRUE(sheet->assistant().state().value().busy) << "the first words show before the stream ends";
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    EXPECT_TRUE(form.suggestionBox()->isVisibleTo(sheet));
    EXPECT_TRUE(form.creditsUsed()->text().endsWith(QStringLiteral(" credits used")));
    EXPECT_FALSE(form.error()->isVisibleTo(sheet));
    // The new balance comes from a separate read after the answer has ended, so it is waited for
    // even though busy is already over.
    EXPECT_TRUE(waitUntil([&] { return form.credits()->text() != creditsBefore; })) << "the balance is read again";
}

TEST_F(HostedAiTest, CancelStopsTheRequestQuietlyAndKeepsWhatArrived)
{
    auto* sheet = open();
    auto& form = *sheet->form();
    form.body()->setPlainText(
        QStringLiteral("thanks for the notes. i will send the revised plan on monday and we can review it together."));
    form.improve()->click();
    // Cancelling makes sense only once something has arrived, so the test waits for the first
    // words.
    ASSERT_TRUE(waitUntil([&] { return !form.suggestion()->text().isEmpty(); }));

    form.cancelAi()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->assistant().state().value().busy; }));
    // Taken after busy has ended, so it is the final state that the watch below compares with.
    const QString partial = form.suggestion()->text();
    EXPECT_FALSE(partial.isEmpty());
    // Stopping on purpose is not a failure and must leave no message.
    EXPECT_FALSE(form.error()->isVisibleTo(sheet));
    // The server sends a word every 150 ms: a stream still read would show within 400.
    testing::watchFor([&] { return form.suggestion()->text() != partial; }, 400ms);
    EXPECT_EQ(form.suggestion()->text(), partial) << "nothing is read after Cancel";
    // Declining drops the suggestion and leaves the draft in the body as it was typed.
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
    // The sheet is expected to be deleted while its request is still running, and this pointer
    // shows when it is gone.
    QPointer<ComposerSheet> alive = sheet;
    await(sheet->dismiss());
    // Lets the event loop carry out a deletion that was put off, before the pointer is checked.
    settle();
    EXPECT_FALSE(alive);
    // Words the server goes on sending (one every 150 ms) reach nothing that is gone.
    testing::watchFor([&] { return drafts().size() != 1; }, 300ms);
    EXPECT_EQ(drafts().size(), 1) << "the body is kept as a draft";
}

TEST_F(HostedAiTest, CustomActionsAreSavedUpToTen)
{
    auto* sheet = open();
    QWidget* opened = nullptr;
    // Records the dialog through the sheet's signal. The connection ends with the sheet, so the
    // one opened later in this test needs its own.
    QObject::connect(sheet, &ComposerSheet::actionDialogOpened, [&](QWidget* dialog) { opened = dialog; });

    sheet->chooseWritingAction(QStringLiteral("new"));
    // Casting null gives null, so the assertion below covers both a dialog that never opened and
    // one of another type.
    auto* dialog = qobject_cast<NewWritingActionDialog*>(opened);
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("   "));
    settle();
    // Measured before the message appears and compared afterwards: the message must not take its
    // room from the instruction field.
    const int instructionHeight = dialog->instructionField()->height();
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->message(), QStringLiteral("Give the action a name."));
    settle();
    EXPECT_EQ(dialog->instructionField()->height(), instructionHeight) << "the dialog grows to show the message";
    dialog->nameField()->clear();
    // Typed key by key into a cleared field, so the count starts at zero and the 41st character is
    // the one refused.
    QTest::keyClicks(dialog->nameField(), QString(41, QLatin1Char('n')));
    EXPECT_EQ(dialog->nameField()->text().size(), 40);
    dialog->nameField()->setText(QStringLiteral("Bullet points"));
    dialog->instructionField()->setPlainText(QStringLiteral("Turn this into a short bulleted list."));
    dialog->saveButton()->click();
    // Looks the list up afresh on each call, so it can be polled until the saved action has come
    // back from the account.
    const auto saved = [&] {
        return std::ranges::any_of(
            sheet->customActions(), [](const auto& action) { return action.name == QStringLiteral("Bullet points"); });
    };
    ASSERT_TRUE(waitUntil(saved));
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("Action saved to your account."));
    // Being in the list of custom actions is not enough; the action must also be offered in the
    // writing menu.
    EXPECT_TRUE(std::ranges::any_of(sheet->writingActionEntries(),
        [](const MenuEntry& entry) { return entry.label == QStringLiteral("Bullet points"); }));

    // Counting starts from what the account already holds, so the total ends at exactly ten: with
    // one saved, the loop runs from 1 to 9 and adds nine.
    for (auto count = await(platform->composeActions()).size(); count < 10; ++count) {
        await(platform->createComposeAction(QStringLiteral("Action %1").arg(count), QStringLiteral("Do it.")));
    }
    await(sheet->dismiss());
    // The actions were created through the platform and not in the sheet, so a new sheet is opened
    // to read the full list.
    sheet = open();
    // The result is ignored on purpose: the assertion that follows reports the actual number if
    // the ten never arrive.
    waitUntil([&] { return sheet->customActions().size() == 10; });
    ASSERT_EQ(sheet->customActions().size(), 10);
    // Cleared so that the dialog recorded earlier is not mistaken for one opened by the eleventh
    // attempt.
    opened = nullptr;
    QObject::connect(sheet, &ComposerSheet::actionDialogOpened, [&](QWidget* dialog) { opened = dialog; });
    sheet->chooseWritingAction(QStringLiteral("new"));
    EXPECT_EQ(opened, nullptr) << "the 11th cannot even be started";
    EXPECT_EQ(sheet->form()->error()->text(), QStringLiteral("You can save up to 10 custom actions."));
}

} // namespace
} // namespace ostrel
