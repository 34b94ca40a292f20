/*
 * Clicks through the card that chooses which AI is used, together with its key and local model
 * dialogs, inside the settings screen. Stored values are written before the screen is shown, so
 * that the card reads them as it appears; afterwards the checked tile, the controller's state and
 * the stored secrets are compared. Replies for the vault and the model server are registered
 * before the action that needs them, and the requests that arrived are checked. Clicks start work
 * that ends in the event loop, so outcomes are read after settling.
 */
#include "core/theme/list_tile.h"
#include "features/ai/presentation/ai_key_dialog.h"
#include "features/ai/presentation/intelligence_card.h"
#include "features/ai/presentation/local_model_dialog.h"
#include "ui/features/settings/presentation/settings_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>

namespace ostrel {
namespace {

using testing::buttonNamed;
using testing::settle;
using testing::settleUntil;

// Its first three and last four characters reappear in the masked subtitle, so a change here has
// to be carried over to that expectation.
const QString kKey = QStringLiteral("sk-or-v1-0123456789abcdefghij0123456789abcdef");

class IntelligenceCardTest : public testing::SettingsScreenTest {
protected:
    IntelligenceCard* card() const { return screen->intelligenceCard(); }

    // Matches the exact title and returns null when no tile has it. tap() hands the result
    // straight to the click, so a renamed tile has to be renamed in the tests as well.
    ListTile* choice(const QString& title) const
    {
        for (auto* tile : card()->choices()) {
            if (tile->title() == title) {
                return tile;
            }
        }
        return nullptr;
    }

    // Collects every ticked tile instead of the first, so comparing with a list of one also
    // catches two ticked at once or none.
    QStringList checked() const
    {
        QStringList titles;
        for (auto* tile : card()->choices()) {
            if (IntelligenceCard::isChecked(tile)) {
                titles.append(tile->title());
            }
        }
        return titles;
    }

    void tap(const QString& title)
    {
        QTest::mouseClick(choice(title), Qt::LeftButton);
        settle();
    }

    // Writes to the secret store directly, past the controller, so it belongs before showScreen().
    // The key is filed under its provider, "openai" giving ai_key_openai, and the mode is
    // separate: a key may be stored while the included AI is in use.
    void storeKey(const QString& provider, const QString& key, const QString& mode)
    {
        testing::await(secrets->write(QStringLiteral("ai_provider"), provider));
        testing::await(secrets->write(QStringLiteral("ai_key_") + provider, key));
        testing::await(secrets->write(QStringLiteral("ai_mode"), mode));
    }

    // findChild also finds hidden widgets, so null means the dialog is gone from the card and not
    // just out of sight.
    AiKeyDialog* keyDialog() const { return card()->findChild<AiKeyDialog*>(); }
    LocalModelDialog* modelDialog() const { return card()->findChild<LocalModelDialog*>(); }
};

TEST_F(IntelligenceCardTest, ReadsTheStoredChoiceWhenShown)
{
    storeKey(QStringLiteral("openrouter"), kKey, QStringLiteral("personal"));
    showScreen();

    EXPECT_EQ(checked(), QStringList{QStringLiteral("My own AI provider")});
    // The mask is twelve bullets between the first three and the last four characters of the key.
    EXPECT_EQ(choice(QStringLiteral("My own AI provider"))->subtitle(),
              QStringLiteral("openrouter · sk-") + QString(12, QChar(0x2022)) + QStringLiteral("cdef"));
    EXPECT_NE(buttonNamed(card(), QStringLiteral("Replace key")), nullptr);
    EXPECT_NE(buttonNamed(card(), QStringLiteral("Remove")), nullptr);
    EXPECT_EQ(buttonNamed(card(), QStringLiteral("Change endpoint")), nullptr);
}

TEST_F(IntelligenceCardTest, WithoutAKeyTheOwnProviderAsksForOneAndSavingItSwitchesToIt)
{
    turnSyncOn();
    // Registered before the key is saved, so the backup that follows finds its answer.
    platform.reply("PUT", "/api/v1/vault/entries/ai_key_openai", {.status = 204});
    showScreen();
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Included AI")});
    EXPECT_EQ(choice(QStringLiteral("My own AI provider"))->subtitle(),
              QStringLiteral("Use an OpenRouter, OpenAI, Anthropic, or Gemini account under its own terms."));

    tap(QStringLiteral("My own AI provider"));
    auto* dialog = keyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->providerBox()->currentText(), QStringLiteral("OpenRouter"));
    EXPECT_EQ(dialog->keyField()->echoMode(), QLineEdit::Password);
    // The provider picked here decides the name the key is stored and backed up under,
    // ai_key_openai.
    dialog->providerBox()->setCurrentIndex(dialog->providerBox()->findText(QStringLiteral("OpenAI")));
    dialog->keyField()->setText(QStringLiteral("  ") + kKey + QStringLiteral(" "));
    buttonNamed(dialog, QStringLiteral("I understand, save key"))->click();
    settle();

    EXPECT_EQ(keyDialog(), nullptr);
    EXPECT_EQ(secret(QStringLiteral("ai_key_openai")), kKey) << "trimmed";
    EXPECT_EQ(ai->state().value().mode, AiProviderMode::personal);
    EXPECT_EQ(checked(), QStringList{QStringLiteral("My own AI provider")});
    // The mask shows the last four characters, so the last eight can only appear if more of the
    // key leaks into the subtitle.
    EXPECT_FALSE(choice(QStringLiteral("My own AI provider"))->subtitle().contains(kKey.right(8)))
        << "only the mask is ever shown";
    // The backup may reach the server after the dialog has closed, so its arrival is waited for
    // before the request lines are compared.
    EXPECT_TRUE(settleUntil([this] { return !platform.requests().empty(); })) << "the key is backed up";
    EXPECT_EQ(requestLines(), std::vector<std::string>{"PUT /api/v1/vault/entries/ai_key_openai"});
}

// Spaces count as an empty key. The provider must stay unwritten too, or a later start would find
// a provider without a key.
TEST_F(IntelligenceCardTest, AnEmptyKeyClosesTheDialogAndChangesNothing)
{
    showScreen();
    tap(QStringLiteral("My own AI provider"));
    keyDialog()->keyField()->setText(QStringLiteral("   "));
    buttonNamed(keyDialog(), QStringLiteral("I understand, save key"))->click();
    settle();

    EXPECT_EQ(keyDialog(), nullptr);
    EXPECT_EQ(ai->state().value(), AiSettings{});
    EXPECT_FALSE(secret(QStringLiteral("ai_provider")));
}

// Removal has three effects: the local secret goes, the mode returns to the included AI, and one
// DELETE takes the copy out of the vault.
TEST_F(IntelligenceCardTest, RemovingTheKeyFallsBackToIncludedAiAndForgetsItInTheVault)
{
    turnSyncOn();
    storeKey(QStringLiteral("openai"), kKey, QStringLiteral("personal"));
    platform.reply("DELETE", "/api/v1/vault/entries/ai_key_openai", {.status = 204});
    showScreen();

    buttonNamed(card(), QStringLiteral("Remove"))->click();
    settle();

    EXPECT_FALSE(secret(QStringLiteral("ai_key_openai")));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Included AI")});
    EXPECT_EQ(buttonNamed(card(), QStringLiteral("Remove")), nullptr);
    EXPECT_TRUE(settleUntil([this] { return !platform.requests().empty(); }));
    EXPECT_EQ(requestLines(), std::vector<std::string>{"DELETE /api/v1/vault/entries/ai_key_openai"});
}

TEST_F(IntelligenceCardTest, ChoosingAgainSwitchesWithoutAskingWhenTheKeyOrModelIsThere)
{
    storeKey(QStringLiteral("openai"), kKey, QStringLiteral("managed"));
    testing::await(secrets->write(QStringLiteral("ai_local_model"), QStringLiteral("llama3.2")));
    showScreen();

    // The stored mode is managed, so the order makes each tap a real change: personal, local, then
    // back to managed.
    const std::vector<std::pair<QString, AiProviderMode>> taps = {
        {QStringLiteral("My own AI provider"), AiProviderMode::personal},
        {QStringLiteral("Local model"), AiProviderMode::local},
        {QStringLiteral("Included AI"), AiProviderMode::managed},
    };
    for (const auto& [title, mode] : taps) {
        tap(title);
        EXPECT_EQ(keyDialog(), nullptr);
        EXPECT_EQ(modelDialog(), nullptr);
        EXPECT_EQ(ai->state().value().mode, mode) << title.toStdString();
        EXPECT_EQ(checked(), QStringList{title});
        // The controller's state was compared above; this makes sure the choice was also written,
        // so that it outlasts the session.
        EXPECT_EQ(secret(QStringLiteral("ai_mode")), aiModeText(mode));
    }
}

// The model server: an Ollama that answers, one that fails, and none at all.
struct ModelServerCase {
    // GoogleTest calls this to show the parameter in its messages; without it the struct would be
    // printed as raw bytes.
    friend void PrintTo(const ModelServerCase& value, std::ostream* out) { *out << value.name; }

    std::string name;
    int status;
    // Chooses between the canned server and a port nobody listens on. In the second case the
    // status is not used, hence the 0 there.
    bool reachable;
    // Only the beginning is compared, because what follows "Cannot reach Ollama: " is not fixed by
    // the test.
    QString statusStart;
};

class LocalModelTests : public IntelligenceCardTest, public ::testing::WithParamInterface<ModelServerCase> {};

TEST_P(LocalModelTests, TestSaysHowTheServerAnsweredAndSavesNothing)
{
    auto& model = modelServer;
    model.reply("GET", "/api/tags", {.status = GetParam().status, .body = R"({"models":[]})"});
    // Listening without naming a port lets the system pick a free one. Once closed, that port
    // refuses connections, which stands for a model server that is not running.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const QString endpoint = GetParam().reachable ? model.origin().toString() : refused;
    showScreen();

    tap(QStringLiteral("Local model"));
    auto* dialog = modelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->endpointField()->text(), AiSettings::kDefaultLocalUrl);
    EXPECT_EQ(dialog->modelField()->placeholderText(), QStringLiteral("llama3.2"));
    EXPECT_FALSE(dialog->statusLine()->isVisible()) << "no status before a test";
    dialog->endpointField()->setText(QStringLiteral(" ") + endpoint + QStringLiteral(" "));
    // Attached before the click, so a result that comes quickly is not missed.
    QSignalSpy finished(dialog, &LocalModelDialog::testFinished);
    dialog->testButton()->click();
    ASSERT_TRUE(settleUntil([&finished] { return finished.count() == 1; }));

    EXPECT_TRUE(dialog->statusLine()->isVisible());
    EXPECT_TRUE(dialog->statusLine()->text().startsWith(GetParam().statusStart))
        << dialog->statusLine()->text().toStdString();
    EXPECT_EQ(modelDialog(), dialog) << "the dialog stays open";
    if (GetParam().reachable) {
        // One click sends exactly one request. Had the spaces around the endpoint been kept, the
        // address would not lead to this target.
        ASSERT_EQ(model.requests().size(), 1U);
        EXPECT_EQ(model.requests()[0].target, "/api/tags") << "the trimmed endpoint";
    }
    // Testing a connection is no consent to store it, so neither the endpoint nor the model may
    // have been written.
    EXPECT_FALSE(secret(QStringLiteral("ai_local_url")));
    EXPECT_FALSE(secret(QStringLiteral("ai_local_model")));
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalModelTests,
                         ::testing::Values(ModelServerCase{"answers", 200, true, "Connected."},
                                           ModelServerCase{"fails", 500, true, "Ollama responded with 500."},
                                           ModelServerCase{"absent", 0, false, "Cannot reach Ollama: "}),
                         [](const auto& info) { return info.param.name; });

TEST_F(IntelligenceCardTest, AResultWithoutAMessageCannotConnect)
{
    // A failed result with no message to pass on gets the general wording. The text is made by a
    // static function, so no dialog has to be open.
    EXPECT_EQ(LocalModelDialog::statusText({.ok = false}), QStringLiteral("Cannot connect."));
}

TEST_F(IntelligenceCardTest, SavingTheLocalModelStoresItTrimmedAndSwitchesToIt)
{
    showScreen();
    tap(QStringLiteral("Local model"));
    // Both fields carry spaces at each end; the stored values and the subtitle below must be
    // without them.
    modelDialog()->endpointField()->setText(QStringLiteral(" http://127.0.0.1:11500 "));
    modelDialog()->modelField()->setText(QStringLiteral(" qwen2.5 "));
    modelDialog()->saveButton()->click();
    settle();

    EXPECT_EQ(modelDialog(), nullptr);
    EXPECT_EQ(secret(QStringLiteral("ai_local_url")), QStringLiteral("http://127.0.0.1:11500"));
    EXPECT_EQ(secret(QStringLiteral("ai_local_model")), QStringLiteral("qwen2.5"));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Local model")});
    EXPECT_EQ(choice(QStringLiteral("Local model"))->subtitle(), QStringLiteral("qwen2.5 · http://127.0.0.1:11500"));

    // Opens the dialog a second time, now with a stored model, to show that the fields start from
    // what was saved.
    buttonNamed(card(), QStringLiteral("Change endpoint"))->click();
    settle();
    ASSERT_NE(modelDialog(), nullptr);
    EXPECT_EQ(modelDialog()->modelField()->text(), QStringLiteral("qwen2.5")) << "preset to what is stored";
}

// A model name of spaces is trimmed to nothing. The whole save is then dropped, the endpoint
// included, since the state still equals the defaults.
TEST_F(IntelligenceCardTest, SavingWithoutAModelClosesAndChangesNothing)
{
    showScreen();
    tap(QStringLiteral("Local model"));
    modelDialog()->modelField()->setText(QStringLiteral("  "));
    modelDialog()->saveButton()->click();
    settle();

    EXPECT_EQ(modelDialog(), nullptr);
    EXPECT_EQ(ai->state().value(), AiSettings{});
    EXPECT_FALSE(secret(QStringLiteral("ai_local_model")));
}

} // namespace
} // namespace ostrel
