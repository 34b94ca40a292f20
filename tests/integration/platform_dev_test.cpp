#include "core/async/clock.h"
#include "core/errors/api_exception.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/ai/data/intelligence_api.h"
#include "features/platform/presentation/session_controller.h"
#include "features/vault/data/platform_vault_api.h"
#include "features/vault/domain/vault_service.h"
#include "support/await.h"
#include "support/platform_dev_server.h"
#include "support/stream_reading.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::PlatformDevServer;
using testing::readAll;

const QString kDevice = QStringLiteral("Ostrel on windows");
const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("correct horse");
const AccountOverview kAda{.name = "Ada", .email = kEmail, .planName = "Free", .creditBalance = 40};

QString joinedDeltas(const QList<SseEvent>& events)
{
    QString text;
    for (const auto& event : events) {
        if (const auto* delta = std::get_if<SseDelta>(&event)) {
            text += delta->text;
        }
    }
    return text;
}

qsizetype deltaCount(const QList<SseEvent>& events)
{
    return std::count_if(events.begin(), events.end(),
                         [](const SseEvent& event) { return std::holds_alternative<SseDelta>(event); });
}

// The code of an ApiException; empty for any other failure.
QString apiCode(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& apiError) {
        return apiError.code();
    } catch (...) {
        return {};
    }
}

// The code of the ApiException the task fails with; empty when it does not.
template <typename T>
QString apiCodeOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return apiCode(std::current_exception());
    }
    return {};
}

// One device of the user: its own secure store, platform client and session.
struct Device {
    explicit Device(const PlatformDevServer& server)
        : platform(std::make_shared<PlatformApi>(http, server.platformUrl()))
        , session(platform, secrets, std::make_shared<SystemClock>())
        , vault(std::make_shared<PlatformVaultApi>(platform), secrets)
        , intelligence(http, server.intelligenceUrl())
    {
    }

    void signIn(const QString& password = kPassword) { await(session.signIn(kDevice, kEmail, password)); }
    const SessionState& state() const { return session.state().value(); }

    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<PlatformApi> platform;
    SessionController session;
    VaultService vault;
    IntelligenceApi intelligence;
    std::shared_ptr<AbortHandle> cancel = std::make_shared<AbortHandle>();
};

class PlatformDevTest : public ::testing::Test {
protected:
    static QStringList options(const QStringList& more = {})
    {
        return QStringList{QStringLiteral("--account"), kEmail + ':' + kPassword + QStringLiteral(":Ada"),
                           QStringLiteral("--credits"), QStringLiteral("40"), QStringLiteral("--token-delay-ms"),
                           QStringLiteral("2")} +
               more;
    }

    PlatformDevServer server{options()};
    Device device{server};
};

TEST_F(PlatformDevTest, SignsInWithTheAccountItWasGiven)
{
    device.signIn();

    ASSERT_TRUE(device.state().isSignedIn());
    EXPECT_EQ(device.state().session, Session::signedInAs(kAda));
    EXPECT_EQ(await(device.secrets->read(QStringLiteral("platform_token"))), device.platform->token());
}

TEST_F(PlatformDevTest, RefusesAWrongPasswordAndCallsWithoutAToken)
{
    device.signIn(QStringLiteral("wrong"));

    ASSERT_EQ(device.state().phase, SessionState::Phase::failed);
    EXPECT_EQ(apiCode(device.state().error), "invalid_credentials");
    EXPECT_EQ(apiCodeOf(device.platform->me()), "unauthenticated");
}

TEST_F(PlatformDevTest, StreamsAnAnswerWordByWordAndChargesOnlyManagedRequests)
{
    device.signIn();
    const auto token = await(device.session.intelligenceAccessToken());

    const auto managed = await(readAll(device.intelligence.compose(
        token, device.cancel, "Make it shorter", std::nullopt, "hello  bob,\n\ni can't come today. see you soon")));
    const PersonalProvider own{.provider = "openai", .apiKey = "sk-dev"};
    const auto personal =
        await(readAll(device.intelligence.improveWriting(token, device.cancel, own, "thanks for the notes")));
    await(device.session.refreshAccount());

    ASSERT_FALSE(managed.isEmpty());
    EXPECT_EQ(managed.first(), SseEvent(SseStarted{}));
    EXPECT_GT(deltaCount(managed), 1);
    EXPECT_EQ(joinedDeltas(managed), "Hello bob,\n\nI can't come today.");
    EXPECT_EQ(managed.mid(managed.size() - 2), (QList<SseEvent>{SseUsage{1}, SseCompleted{}}));
    EXPECT_EQ(joinedDeltas(personal), "Thanks for the notes.");
    EXPECT_EQ(personal.mid(personal.size() - 2), (QList<SseEvent>{SseUsage{0}, SseCompleted{}}));
    auto charged = kAda;
    charged.creditBalance = 39;
    EXPECT_EQ(device.state().session, Session::signedInAs(charged));
}

TEST(PlatformDevTokens, AnExpiredAccessTokenIsRefusedByTheAiService)
{
    const PlatformDevServer server{{QStringLiteral("--account"), kEmail + ':' + kPassword,
                                    QStringLiteral("--ai-token-ttl"), QStringLiteral("0")}};
    Device device{server};
    device.signIn();
    const auto token = await(device.session.intelligenceAccessToken());

    EXPECT_EQ(apiCodeOf(readAll(device.intelligence.improveWriting(token, device.cancel, std::nullopt, "hi"))),
              "token_expired");
    EXPECT_NE(await(device.session.intelligenceAccessToken()), token);
}

TEST_F(PlatformDevTest, KeepsWritingActionsAndTakesSenderRules)
{
    device.signIn();

    const auto created = await(device.platform->createComposeAction("Pirate", "Talk like a pirate."));
    const auto actions = await(device.platform->composeActions());
    await(device.platform->pushSenderRules(
        {SenderRuleUpload{.accountRef = "ada@example.test", .ruleType = "domain", .normalizedValue = "spam.test",
                          .action = "block"}}));

    EXPECT_EQ(created.value("name").toString(), "Pirate");
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.last(), created);
}

TEST_F(PlatformDevTest, RoundTripsAVaultEntryToASecondDeviceAndHoldsOnlyItsCiphertext)
{
    const VaultSecret secret{.key = "mail_oauth_ada+work@example.test", .kind = "mail_oauth",
                             .account = "ada+work@example.test", .providerType = "gmail",
                             .secret = "1//dev-refresh-token"};
    device.signIn();
    const auto phrase = await(device.vault.enable());
    await(device.vault.push(secret));
    const auto held = await(PlatformVaultApi(device.platform).fetchVault());

    Device second{server};
    second.signIn();
    const auto restored = await(second.vault.restore(phrase));

    const auto entries = held.value_or(VaultSnapshot{}).entries;
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].first, secret.key);
    EXPECT_FALSE(entries[0].second.contains(secret.secret));
    EXPECT_EQ(restored, QList<VaultSecret>{secret});
    EXPECT_TRUE(await(second.vault.isEnabled()));
}

TEST_F(PlatformDevTest, StopsByItselfWhenItsStandardInputCloses)
{
    server.closeInput();

    EXPECT_TRUE(server.exitsCleanly());
}

} // namespace
} // namespace ostrel
