/*
 * Drives a session controller against a recording HTTP server, an in-memory vault and a clock set
 * by hand. A test queues replies or stores a token first, then awaits a controller call, and last
 * compares the published state, the stored token and the requests the server received. The request
 * count matters as much as the state, because it shows when the controller must stay silent or
 * reuse what it holds. The vault, clock and API client are shared pointers, so a test can change
 * or inspect them from outside.
 */
#include "core/errors/api_exception.h"
#include "core/errors/network_exception.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/platform/presentation/session_controller.h"
#include "support/await.h"
#include "support/manual_clock.h"
#include "support/recording_http_server.h"
#include "support/refusing_url.h"


#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::ManualClock;
using testing::RecordingHttpServer;

// The user, plan and balance here must agree with kAda below, which is what the signed-in tests
// expect after parsing.
const std::string kMe = R"({"data":{"user":{"public_id":"u_1","name":"Ada","email":"ada@example.org"},)"
                        R"("plan":{"key":"free","name":"Free"},"ai":{"credit_balance":40,"entitlements":[]}}})";
const AccountOverview kAda{.name = "Ada", .email = "ada@example.org", .planName = "Free", .creditBalance = 40};
const QString kTokenKey = QStringLiteral("platform_token");

class SessionControllerTest : public ::testing::Test {
protected:
    // Members are built in this order: the API client needs the server's origin, and the
    // controller needs everything above it.
    RecordingHttpServer server;
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<PlatformApi> api = std::make_shared<PlatformApi>(std::make_shared<HttpClient>(), server.origin());
    SessionController session{api, secrets, clock};

    std::optional<QString> storedToken() { return await(secrets->read(kTokenKey)); }
    const SessionState& state() const { return session.state().value(); }
};

TEST_F(SessionControllerTest, StartsSignedOutWithoutAStoredTokenAndAsksNothing)
{
    await(session.start());

    EXPECT_EQ(state().phase, SessionState::Phase::ready);
    EXPECT_EQ(state().session, Session::signedOut());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SessionControllerTest, StartsSignedInWithAStoredTokenTheServiceAccepts)
{
    await(secrets->write(kTokenKey, "tok-1"));
    server.replyJson("GET", "/api/v1/me", kMe);

    await(session.start());
    // The second start must change nothing, so the request count below stays at 1.
    await(session.start());

    EXPECT_EQ(state().session, Session::signedInAs(kAda));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-1");
}

TEST_F(SessionControllerTest, ARejectedTokenAtStartIsRemovedAndSignsOut)
{
    await(secrets->write(kTokenKey, "tok-old"));
    server.reply("GET", "/api/v1/me", {.status = 401, .body = R"({"error":{"code":"unauthenticated"}})"});

    await(session.start());

    EXPECT_EQ(state().session, Session::signedOut());
    EXPECT_EQ(state().phase, SessionState::Phase::ready);
    // A 401 clears both copies of the token, the one in the vault and the one the API client
    // sends.
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(api->token());
}

TEST_F(SessionControllerTest, AStartThatCannotReachTheServiceFailsAndKeepsTheToken)
{
    auto offline = std::make_shared<PlatformApi>(std::make_shared<HttpClient>(), testing::refusingUrl());
    // This controller shares the fixture's vault, so storedToken() still shows what it did to the
    // token.
    SessionController unreachable(offline, secrets, clock);
    await(secrets->write(kTokenKey, "tok-1"));

    await(unreachable.start());

    EXPECT_EQ(unreachable.state().value().phase, SessionState::Phase::failed);
    // Rethrowing is the way to learn the type held in an exception_ptr.
    EXPECT_THROW(std::rethrow_exception(unreachable.state().value().error), NetworkException);
    // Unlike a 401, a failed connection says nothing about the token, so it has to survive for a
    // later start.
    EXPECT_EQ(storedToken(), QStringLiteral("tok-1"));
}

TEST_F(SessionControllerTest, SignsInKeepingTheTokenThenSignsOutWithoutAskingTheService)
{
    server.replyJson("POST", "/api/v1/auth/login", R"({"data":{"token":"tok-2","device":{"id":"d1"}}})");
    server.replyJson("GET", "/api/v1/me", kMe);
    std::vector<SessionState::Phase> phases;
    QObject watcher;
    // The list must hold exactly loading and ready, so the watcher may not be called with the
    // current value when it registers. It is compared before signing out, since later changes
    // would be added to it.
    session.state().watch(&watcher, [&phases](const SessionState& next) { phases.push_back(next.phase); });

    await(session.signIn("Ostrel on windows", "ada@example.org", "secret"));

    EXPECT_EQ(phases, (std::vector{SessionState::Phase::loading, SessionState::Phase::ready}));
    EXPECT_EQ(state().session, Session::signedInAs(kAda));
    EXPECT_EQ(storedToken(), QStringLiteral("tok-2"));

    await(session.signOut());
    // Calling the API directly after signing out shows that its requests no longer carry the
    // token. Login, account and this call make three requests, so signOut itself sent none.
    await(api->me());

    EXPECT_EQ(state().session, Session::signedOut());
    EXPECT_FALSE(storedToken());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[2].path, "/api/v1/me");
    EXPECT_FALSE(requests[2].headers.contains("authorization"));
}

TEST_F(SessionControllerTest, AFailedSignInIsTheErrorStateWithTheServicesWords)
{
    server.reply("POST", "/api/v1/auth/login",
                 {.status = 422, .body = R"({"error":{"code":"invalid_credentials","message":"Wrong password."}})"});

    await(session.signIn("Ostrel on windows", "ada@example.org", "nope"));

    // An ASSERT, because rethrowing an empty error below would be undefined behaviour.
    ASSERT_EQ(state().phase, SessionState::Phase::failed);
    try {
        std::rethrow_exception(state().error);
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.text(), "ApiException(invalid_credentials): Wrong password.");
    }
    EXPECT_FALSE(storedToken());
}

TEST_F(SessionControllerTest, RefreshesTheAccountOnlyWhileSignedIn)
{
    await(session.refreshAccount());
    EXPECT_TRUE(server.requests().empty());

    await(secrets->write(kTokenKey, "tok-1"));
    std::string fewer = kMe;
    // The two replies are used in order, 40 by start and 39.5 by the refresh. The expected 39
    // shows that the fraction is dropped; rounding up would give 40, the same as no refresh.
    fewer.replace(fewer.find("40"), 2, "39.5");
    server.replyJson("GET", "/api/v1/me", kMe);
    server.replyJson("GET", "/api/v1/me", fewer);
    await(session.start());

    await(session.refreshAccount());

    EXPECT_EQ(state().session.account->creditBalance, 39);
}

TEST_F(SessionControllerTest, RenewsTheAiTokenHalfAMinuteBeforeItRunsOut)
{
    // Times count from the clock at the moment of the call. Both replies are built before the
    // clock moves, so ai-1 ends at second 60 and ai-2 at second 80.
    const auto at = [this](int seconds) {
        return clock->now().toUTC().addSecs(seconds).toString(Qt::ISODate).toStdString();
    };
    server.replyJson("POST", "/api/v1/intelligence/token",
                     R"({"data":{"token":"ai-1","expires_at":")" + at(60) + R"("}})");
    server.replyJson("POST", "/api/v1/intelligence/token",
                     R"({"data":{"token":"ai-2","expires_at":")" + at(80) + R"("}})");

    EXPECT_EQ(await(session.intelligenceAccessToken()), "ai-1");
    // 31 seconds are left, just outside the half minute, so the cached token is returned without a
    // request.
    clock->set(clock->now().addSecs(29));
    EXPECT_EQ(await(session.intelligenceAccessToken()), "ai-1");
    // 20 seconds left: inside the margin.
    clock->set(clock->now().addSecs(11));
    EXPECT_EQ(await(session.intelligenceAccessToken()), "ai-2");
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(SessionControllerTest, SigningOutDropsTheCachedAiToken)
{
    // An hour of validity rules out expiry as the reason for the second request.
    const auto later = clock->now().toUTC().addSecs(3600).toString(Qt::ISODate).toStdString();
    server.replyJson("POST", "/api/v1/intelligence/token",
                     R"({"data":{"token":"ai-1","expires_at":")" + later + R"("}})");

    await(session.intelligenceAccessToken());
    await(session.signOut());
    await(session.intelligenceAccessToken());

    EXPECT_EQ(server.requests().size(), 2U);
}

} // namespace
} // namespace ostrel
