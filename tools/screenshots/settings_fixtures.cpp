#include "settings_fixtures.h"

#include "fixture_http_server.h"
#include "inbox_fixtures.h"

#include "core/async/qt_timer.h"
#include "core/async/run_to_completion.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/ai/data/ollama_local_provider.h"
#include "features/ai/presentation/ai_key_dialog.h"
#include "features/ai/presentation/local_model_dialog.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/sign_in_dialog.h"
#include "features/settings/presentation/signature_dialog.h"
#include "features/vault/data/platform_vault_api.h"
#include "features/vault/presentation/lost_phrase_dialog.h"
#include "features/vault/presentation/recovery_phrase_dialog.h"
#include "features/vault/presentation/restore_phrase_dialog.h"

#include "offline_mail_connections.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace ostrel {

namespace {

const QString kHome = QStringLiteral("ann@example.com");
const QString kStudio = QStringLiteral("ann@studio-north.example");
const QString kPhrase =
    QStringLiteral("timber orbit velvet canyon lunar awkward ribbon glide tunnel maple frost anchor");

// The platform service and a model server, for the whole run.
FixtureHttpServer& services()
{
    static FixtureHttpServer* server = [] {
        auto* fixture = new FixtureHttpServer;
        fixture->answer("GET /api/v1/me",
                        R"({"data":{"user":{"public_id":"u_1","name":"Ann Example","email":"ann@example.com"},)"
                        R"("plan":{"key":"pro","name":"Pro"},"ai":{"credit_balance":1240,"entitlements":[]}}})");
        fixture->answer("GET /api/tags", R"({"models":[{"name":"llama3.2"}]})");
        return fixture;
    }();
    return *server;
}

QCoro::Task<void> seed(SettingsFixture fixture, std::shared_ptr<SecretVault> secrets,
                       std::shared_ptr<MessageStore> store)
{
    if (fixture == SettingsFixture::signedOut) {
        co_return;
    }
    co_await secrets->write(QStringLiteral("platform_token"), QStringLiteral("fixture-token"));
    // Only its presence counts for the card.
    co_await secrets->write(QStringLiteral("vault_credential_key"),
                            QStringLiteral("Zml4dHVyZS1rZXktMzItYnl0ZXMtbG9uZy4uLi4uLi4="));
    co_await secrets->write(QStringLiteral("ai_provider"), QStringLiteral("openai"));
    co_await secrets->write(QStringLiteral("ai_key_openai"),
                            QStringLiteral("sk-proj7Hq2mLx9Vb4Nc8Zr1Tw6Ky3Pd5Fg0Js2Ue4A9c"));
    co_await secrets->write(QStringLiteral("ai_mode"), QStringLiteral("personal"));
    co_await secrets->write(QStringLiteral("ai_local_model"), QStringLiteral("llama3.2"));
    co_await store->registerAccount(kHome, QStringLiteral("imap_smtp"));
    co_await store->registerAccount(kStudio, QStringLiteral("gmail"));
    co_await store->setSignature(kHome, QStringLiteral("<b>Ann Example</b><br>Product lead · Example Co<br>"
                                                       "<a href=\"https://example.com\">example.com</a>"));
    co_await store->setSignature(kStudio, QStringLiteral("<p>Ann, Studio North</p><p>Sent between two meetings</p>"));
}

LocalModelTest modelServerTest()
{
    return [http = std::make_shared<HttpClient>()](QString endpoint) {
        return testConnectionOf(std::make_shared<OllamaLocalProvider>(http, endpoint));
    };
}

SettingsContext settingsContext(SettingsFixture fixture)
{
    auto http = std::make_shared<HttpClient>();
    auto secrets = std::make_shared<InMemorySecretVault>();
    auto store = std::make_shared<InMemoryMessageStore>();
    runToCompletion(seed(fixture, secrets, store), std::chrono::seconds(10));
    auto platform = std::make_shared<PlatformApi>(http, services().origin());
    auto vault = std::make_shared<VaultSyncController>(
        std::make_shared<VaultService>(std::make_shared<PlatformVaultApi>(platform), secrets), secrets,
        fixedMessageStore(store));
    MailController::Dependencies mail{
        .store = fixedMessageStore(store),
        .connections = std::make_shared<OfflineMailConnections>(),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    };
    return SettingsContext{
        .session = std::make_shared<SessionController>(platform, secrets, std::make_shared<SystemClock>()),
        .vault = vault,
        .ai = std::make_shared<AiSettingsController>(secrets, vault),
        .mail = std::make_shared<MailController>(std::move(mail)),
        .queries = std::make_shared<MailQueries>(fixedMessageStore(store), std::make_shared<OfflineMailConnections>()),
        .testLocalModel = modelServerTest(),
        .clipboard = std::make_shared<SecretClipboard>(std::make_shared<QtTimerFactory>()),
        .mailReplaced = [] {},
    };
}

} // namespace

QWidget* makeSettingsFixture(SettingsFixture fixture)
{
    return inShell(new SettingsScreen(settingsContext(fixture)), QStringLiteral("/settings"));
}

QWidget* makeSignInDialogFixture()
{
    auto* dialog = new SignInDialog;
    dialog->emailField()->setText(QStringLiteral("ann@example.com"));
    dialog->passwordField()->setText(QStringLiteral("correct horse"));
    return dialog;
}

QWidget* makeSignatureDialogFixture(bool empty)
{
    if (empty) {
        return new SignatureDialog(kHome, QString());
    }
    return new SignatureDialog(kHome, QStringLiteral("<b>Ann Example</b><br>\nProduct lead · Example Co<br>\n"
                                                     "<img src=\"https://example.com/logo.png\">\n"
                                                     "<a href=\"https://example.com\">example.com</a>"));
}

QWidget* makeAiKeyDialogFixture()
{
    auto* dialog = new AiKeyDialog(QStringLiteral("anthropic"));
    dialog->keyField()->setText(QStringLiteral("sk-ant-api03-fixture"));
    return dialog;
}

QWidget* makeLocalModelDialogFixture()
{
    AiSettings settings;
    settings.localUrl = services().origin().toString();
    settings.localModel = QStringLiteral("llama3.2");
    auto* dialog = new LocalModelDialog(settings, modelServerTest());
    dialog->testButton()->click();
    return dialog;
}

QWidget* makeRecoveryPhraseDialogFixture()
{
    return new RecoveryPhraseDialog(kPhrase, std::make_shared<SecretClipboard>(std::make_shared<QtTimerFactory>()));
}

QWidget* makeRestorePhraseDialogFixture()
{
    return new RestorePhraseDialog;
}

QWidget* makeLostPhraseDialogFixture()
{
    return new LostPhraseDialog;
}

} // namespace ostrel
