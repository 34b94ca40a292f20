#include "core/storage/in_memory_secret_vault.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/vault/data/platform_vault_api.h"
#include "features/vault/domain/vault_codec.h"
#include "features/vault/domain/vault_keys.h"
#include "features/vault/presentation/vault_sync_controller.h"
#include "support/await.h"
#include "support/recording_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::RecordingHttpServer;

const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
const QString kOtherPhrase = QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above");

// Every secure-store key these tests may touch.
const QStringList kKeys{"vault_credential_key",        "imap_config_ada+work@example.org", "mail_oauth_bob@gmail.com",
                        "ai_key_openai",               "ai_key_openrouter",                "ai_key_anthropic",
                        "ai_key_gemini",               "mail_oauth_carol@example.org",     "platform_token"};

class VaultSyncTest : public ::testing::Test {
public:
    RecordingHttpServer server;
    std::shared_ptr<PlatformApi> platform = std::make_shared<PlatformApi>(std::make_shared<HttpClient>(), server.origin());
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<VaultService> service =
        std::make_shared<VaultService>(std::make_shared<PlatformVaultApi>(platform), secrets);
    VaultSyncController controller{service, secrets, fixedMessageStore(store)};

    // The vault the service holds for `phrase`, with these entries sealed.
    void serveVault(const QString& phrase, const std::vector<VaultSecret>& secrets, const QString& kcvPhrase = {})
    {
        std::vector<std::pair<QString, QString>> plaintexts;
        plaintexts.reserve(secrets.size());
        for (const auto& secret : secrets) {
            plaintexts.emplace_back(secret.key, secret.toJson());
        }
        serveSealed(phrase, plaintexts, kcvPhrase);
    }

    // The same with each entry's plaintext as given, by entry id.
    void serveSealed(const QString& phrase, const std::vector<std::pair<QString, QString>>& plaintexts,
                     const QString& kcvPhrase = {})
    {
        const auto keys = VaultKeys::derive(phrase);
        const VaultCodec codec(keys);
        QJsonArray entries;
        for (const auto& [id, plaintext] : plaintexts) {
            entries.append(QJsonObject{{"id", id}, {"blob", codec.seal(id, plaintext)}});
        }
        const auto kcv = VaultKeys::derive(kcvPhrase.isEmpty() ? phrase : kcvPhrase).makeKcv();
        const QJsonObject data{{"vault", QJsonObject{{"kcv", kcv}, {"version", 1}}}, {"entries", entries}};
        server.replyJson("GET", "/api/v1/vault",
                         QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact).toStdString());
    }

    // The whole device: every secure-store entry and every account.
    std::map<QString, std::optional<QString>> device()
    {
        std::map<QString, std::optional<QString>> values;
        for (const auto& key : kKeys) {
            values[key] = await(secrets->read(key));
        }
        values[QStringLiteral("accounts")] = await(store->accountIds()).join(',');
        return values;
    }

    std::vector<std::string> paths() const
    {
        std::vector<std::string> sent;
        for (const auto& request : server.requests()) {
            sent.push_back(request.method + " " + request.target);
        }
        return sent;
    }
};

const std::vector<VaultSecret> kBackup{
    {"imap_config_ada+work@example.org", "imap_config", "ada+work@example.org", "imap_smtp", R"({"imapHost":"x"})"},
    {"mail_oauth_bob@gmail.com", "mail_oauth", "bob@gmail.com", "gmail", "1//refresh"},
    {"ai_key_openai", "ai_key", "openai", "", "sk-123"},
};

TEST_F(VaultSyncTest, RestoresEveryCredentialAndRegistersTheMailboxes)
{
    serveVault(kPhrase, kBackup);
    await(secrets->write("platform_token", "tok"));

    const auto restored = await(controller.restore(QStringLiteral("  LEGAL winner thank year wave sausage worth useful "
                                                                  "legal winner thank  yellow ")));

    EXPECT_EQ(restored, 3);
    const auto after = device();
    EXPECT_EQ(after.at("imap_config_ada+work@example.org"), QStringLiteral(R"({"imapHost":"x"})"));
    EXPECT_EQ(after.at("mail_oauth_bob@gmail.com"), QStringLiteral("1//refresh"));
    EXPECT_EQ(after.at("ai_key_openai"), QStringLiteral("sk-123"));
    EXPECT_EQ(after.at("vault_credential_key"), QString::fromLatin1(VaultKeys::derive(kPhrase).credentialKeyBytes().toBase64()));
    EXPECT_EQ(after.at("accounts"), QStringLiteral("ada+work@example.org,bob@gmail.com"));
    EXPECT_EQ(await(store->providerTypeOf("bob@gmail.com")), QStringLiteral("gmail"));
    EXPECT_EQ(controller.state().value(), (VaultSyncState{.enabled = true}));
}

struct FailedRestore {
    std::string name;
    QString phrase;
    std::function<void(VaultSyncTest*)> serve;
    QString error;
};

class VaultRestoreFailures : public VaultSyncTest, public ::testing::WithParamInterface<FailedRestore> {};

TEST_P(VaultRestoreFailures, LeaveTheDeviceAsItWas)
{
    GetParam().serve(this);
    await(secrets->write("mail_oauth_carol@example.org", "carol-token"));
    await(store->registerAccount("carol@example.org", "microsoft"));
    const auto before = device();

    EXPECT_EQ(await(controller.restore(GetParam().phrase)), std::nullopt);

    EXPECT_EQ(device(), before);
    EXPECT_EQ(controller.state().value(), (VaultSyncState{.error = GetParam().error}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VaultRestoreFailures,
    ::testing::Values(
        FailedRestore{"anotherVaultsPhrase", kOtherPhrase, [](VaultSyncTest* t) { t->serveVault(kPhrase, kBackup); },
                      "That phrase doesn't match this account's vault."},
        FailedRestore{"invalidPhrase", "legal winner thank year", [](VaultSyncTest* t) { t->serveVault(kPhrase, kBackup); },
                      "That phrase doesn't match this account's vault."},
        FailedRestore{"noVault", kPhrase,
                      [](VaultSyncTest* t) {
                          t->server.replyJson("GET", "/api/v1/vault", R"({"data":{"vault":null,"entries":null}})");
                      },
                      "That phrase doesn't match this account's vault."},
        FailedRestore{"entrySealedForAnotherVault", kPhrase,
                      [](VaultSyncTest* t) { t->serveVault(kOtherPhrase, kBackup, kPhrase); },
                      "Could not restore: VaultCryptoException: Blob failed authentication."},
        FailedRestore{"entryNestedTooDeep", kPhrase,
                      [](VaultSyncTest* t) {
                          const auto deep = QString(u'[').repeated(80000) + QString(u']').repeated(80000);
                          t->serveSealed(kPhrase, {{"ai_key_openai", deep}});
                      },
                      "Could not restore: JsonTypeException: a vault entry is nested more than 64 levels deep"},
        FailedRestore{"serviceRefuses", kPhrase,
                      [](VaultSyncTest* t) {
                          t->server.reply("GET", "/api/v1/vault",
                                          {.status = 401, .body = R"({"error":{"code":"unauthenticated",)"
                                                                  R"("message":"Sign in again."}})"});
                      },
                      "Could not restore: ApiException(unauthenticated): Sign in again."}),
    [](const auto& info) { return info.param.name; });

TEST_F(VaultSyncTest, NothingGoesUpWhileSyncIsOff)
{
    await(secrets->write("imap_config_ada+work@example.org", "{}"));
    await(secrets->write("ai_key_openai", "sk-1"));

    await(controller.backupAccount("ada+work@example.org", "imap_smtp"));
    await(controller.backupAiKey("openai"));
    await(controller.forgetAiKey("openai"));

    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VaultSyncTest, TurningOnBacksUpEveryAccountAndKeyThatOpensWithThePhrase)
{
    server.reply("PUT", "/api/v1/vault", {.status = 204});
    server.reply("PUT", "/api/v1/vault/entries/imap_config_ada%2Bwork%40example.org", {.status = 204});
    server.reply("PUT", "/api/v1/vault/entries/mail_oauth_carol%40example.org", {.status = 204});
    server.reply("PUT", "/api/v1/vault/entries/ai_key_anthropic", {.status = 204});
    await(store->registerAccount("ada+work@example.org", "imap_smtp"));
    await(store->registerAccount("carol@example.org", "microsoft"));
    await(store->registerAccount("nobody@example.org", "gmail"));
    await(secrets->write("imap_config_ada+work@example.org", R"({"password":"p"})"));
    await(secrets->write("mail_oauth_carol@example.org", "carol-token"));
    await(secrets->write("ai_key_anthropic", "sk-ant-1"));

    const auto phrase = await(controller.enable());

    ASSERT_TRUE(phrase);
    EXPECT_EQ(controller.state().value(), (VaultSyncState{.enabled = true}));
    EXPECT_EQ(paths(), (std::vector<std::string>{"PUT /api/v1/vault",
                                                 "PUT /api/v1/vault/entries/imap_config_ada%2Bwork%40example.org",
                                                 "PUT /api/v1/vault/entries/mail_oauth_carol%40example.org",
                                                 "PUT /api/v1/vault/entries/ai_key_anthropic"}));
    const auto requests = server.requests();
    const auto keys = VaultKeys::derive(*phrase);
    const auto kcv = QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object();
    EXPECT_TRUE(keys.verifiesKcv(kcv.value("kcv").toString()));
    EXPECT_EQ(kcv.value("version").toInt(), 1);
    const auto blob = QJsonDocument::fromJson(QByteArray::fromStdString(requests[2].body)).object().value("blob");
    EXPECT_EQ(VaultCodec(keys).open("mail_oauth_carol@example.org", blob.toString()),
              R"({"v":1,"kind":"mail_oauth","account":"carol@example.org","providerType":"microsoft",)"
              R"("secret":"carol-token"})");

    server.reply("DELETE", "/api/v1/vault/entries/ai_key_anthropic", {.status = 204});
    await(controller.forgetAiKey("anthropic"));
    EXPECT_EQ(paths().back(), "DELETE /api/v1/vault/entries/ai_key_anthropic");
}

TEST_F(VaultSyncTest, AnAccountOfUnknownTypeIsBackedUpAsGmail)
{
    server.reply("PUT", "/api/v1/vault", {.status = 204});
    server.reply("PUT", "/api/v1/vault/entries/mail_oauth_dave%40example.org", {.status = 204});
    await(store->registerAccount("dave@example.org", ""));
    await(secrets->write("mail_oauth_dave@example.org", "dave-token"));

    await(controller.enable());

    EXPECT_EQ(paths().back(), "PUT /api/v1/vault/entries/mail_oauth_dave%40example.org");
}

TEST_F(VaultSyncTest, FailuresToTurnOnOrOffSayWhy)
{
    server.reply("PUT", "/api/v1/vault", {.status = 503});
    EXPECT_EQ(await(controller.enable()), std::nullopt);
    EXPECT_EQ(controller.state().value(),
              (VaultSyncState{.error = "Could not turn on sync: ApiException(internal_error): Something went wrong."}));
    EXPECT_FALSE(await(secrets->read("vault_credential_key")));

    await(secrets->write("vault_credential_key", "a2V5"));
    await(controller.load());
    server.reply("DELETE", "/api/v1/vault", {.status = 500, .body = R"({"error":{"message":"Down."}})"});
    await(controller.disable());
    EXPECT_EQ(controller.state().value(),
              (VaultSyncState{.enabled = true, .error = "Could not turn off: ApiException(internal_error): Down."}));
    EXPECT_TRUE(await(secrets->read("vault_credential_key")));
}

} // namespace
} // namespace ostrel
