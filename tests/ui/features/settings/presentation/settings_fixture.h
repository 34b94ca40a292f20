#pragma once

#include "core/storage/in_memory_secret_vault.h"
#include "features/ai/data/ollama_local_provider.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/vault/data/platform_vault_api.h"
#include "features/vault/domain/vault_keys.h"
#include "support/await.h"
#include "support/event_loop_waits.h"
#include "support/fake_mail_connections.h"
#include "support/manual_clock.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/recording_http_server.h"
#include "support/vault_answer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing {

inline const std::string kMeAnswer =
    R"({"data":{"user":{"public_id":"u_1","name":"Ada Lovelace","email":"ada@example.org"},)"
    R"("plan":{"key":"pro","name":"Pro"},"ai":{"credit_balance":1240.7,"entitlements":[]}}})";

// Runs the event loop until `done` holds (a loopback server answering);
// false after five seconds.
template <typename Predicate>
bool settleUntil(Predicate done)
{
    const bool reached = QTest::qWaitFor(done, 5000);
    settle();
    return reached;
}

// A button's label as shown ("&&" shows one ampersand).
inline QString shownText(const QPushButton& button)
{
    return button.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The shown button of `root` whose label reads `label`, or null.
inline QPushButton* buttonNamed(const QWidget* root, const QString& label)
{
    for (auto* button : root->findChildren<QPushButton*>()) {
        if (shownText(*button) == label && button->isVisibleTo(root->window())) {
            return button;
        }
    }
    return nullptr;
}

// The texts of the visible labels of `root`, in layout order.
inline QStringList shownLabels(const QWidget* root)
{
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// The settings page over the real controllers: the platform service and a
// local model server are loopback servers, secrets and mail live in memory, the clipboard's timer
// is moved by hand.
class SettingsScreenTest : public ::testing::Test {
public:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    std::shared_ptr<MailController> makeMail()
    {
        MailController::Dependencies dependencies{
            .store = fixedMessageStore(store),
            .connections = std::make_shared<FakeMailConnections>(),
            .notifications = nullptr,
            .attachmentsBase = QDir::tempPath(),
        };
        return std::make_shared<MailController>(std::move(dependencies));
    }

    SettingsContext context()
    {
        if (!mail) {
            mail = makeMail();
        }
        return SettingsContext{
            .session = session,
            .vault = vault,
            .ai = ai,
            .mail = mail,
            .queries = std::make_shared<MailQueries>(fixedMessageStore(store), std::make_shared<FakeMailConnections>()),
            .testLocalModel = [http = http](QString endpoint) {
                return testConnectionOf(std::make_shared<OllamaLocalProvider>(http, endpoint));
            },
            .clipboard = clipboard,
            // As the window does: the old controller stops, a new one reads the store.
            .mailReplaced = [this] {
                ++mailReplacements;
                mail->dispose();
                mail = makeMail();
            },
        };
    }

    SettingsScreen* showScreen(int width = 900)
    {
        screen = std::make_unique<SettingsScreen>(context());
        screen->resize(width, 1400);
        screen->show();
        settle();
        return screen.get();
    }

    // A platform token the service accepts.
    void signIn()
    {
        await(secrets->write(QStringLiteral("platform_token"), QStringLiteral("tok-1")));
        platform.replyJson("GET", "/api/v1/me", kMeAnswer);
    }

    // The vault key of `kPhrase` stored here.
    void turnSyncOn()
    {
        await(secrets->write(QStringLiteral("vault_credential_key"),
                             QString::fromLatin1(VaultKeys::derive(kPhrase).credentialKeyBytes().toBase64())));
    }

    // The vault the platform holds for `phrase`, with these entries sealed.
    void serveVault(const QString& phrase, const std::vector<VaultSecret>& entries)
    {
        platform.replyJson("GET", "/api/v1/vault", vaultAnswer(phrase, entries));
    }

    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const auto& request : platform.requests()) {
            lines.push_back(request.method + " " + request.target);
        }
        return lines;
    }

    std::optional<QString> secret(const QString& key) { return await(secrets->read(key)); }

    QWidget* noticeBar() const { return screen->findChild<QWidget*>(QStringLiteral("ostrelMessageBar")); }

    static inline const QString kPhrase =
        QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
    static inline const QString kOtherPhrase =
        QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above");

    RecordingHttpServer platform;
    // A model server on this machine; both servers outlive the client, so
    // they need not wait for its idle connections to close.
    RecordingHttpServer modelServer;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<PlatformApi> api = std::make_shared<PlatformApi>(http, platform.origin());
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<SessionController> session =
        std::make_shared<SessionController>(api, secrets, std::make_shared<ManualClock>());
    std::shared_ptr<VaultSyncController> vault = std::make_shared<VaultSyncController>(
        std::make_shared<VaultService>(std::make_shared<PlatformVaultApi>(api), secrets), secrets,
        fixedMessageStore(store));
    std::shared_ptr<AiSettingsController> ai = std::make_shared<AiSettingsController>(secrets, vault);
    std::shared_ptr<MailController> mail;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<SecretClipboard> clipboard = std::make_shared<SecretClipboard>(timers);
    int mailReplacements = 0;
    std::unique_ptr<SettingsScreen> screen;
};

} // namespace ostrel::testing
