/*
 * Runs a PlatformApi against a recording HTTP server and checks both directions: the exact
 * requests it sends and what the answers turn into. A test first sets the answer for a method and
 * target, then awaits the call, then reads back the recorded requests. The token lives in the api
 * object, put there by setToken or by a login, and later requests carry it as a bearer header. An
 * answer of the wrong JSON shape ends in a JsonTypeException, an error answer in an ApiException.
 */
#include "core/errors/api_exception.h"
#include "core/errors/json_type_exception.h"
#include "features/platform/data/platform_api.h"
#include "support/await.h"
#include "support/recording_http_server.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using testing::await;
using testing::CannedResponse;
using testing::RecordedRequest;
using testing::RecordingHttpServer;

// Drops the result of a call, so that operations with different result types fit the one function
// type in PlatformWire. Exceptions still pass through the co_await.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// A complete "me" answer. MeShapes cuts and replaces exact fragments of this text, so a change to
// its spelling or spacing has to be made there too.
const std::string kMe = R"({"data":{"user":{"public_id":"u_1","name":"Ada Lovelace","email":"ada@example.org"},)"
                        R"("plan":{"key":"pro","name":"Pro"},"ai":{"credit_balance":12.9,"entitlements":["compose"]}}})";

class PlatformApiTest : public ::testing::Test {
protected:
    // Must stay declared before api, whose initializer asks it for the origin. Members are
    // destroyed in reverse order, so the server also outlives the client.
    RecordingHttpServer server;
    PlatformApi api{std::make_shared<HttpClient>(), server.origin()};

    // Uses EXPECT because ASSERT cannot return from a function with a result. With no request
    // recorded it reports the failure and hands back an empty one, so that front() is not called
    // on an empty list.
    RecordedRequest onlyRequest() const
    {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1U);
        return requests.empty() ? RecordedRequest{} : requests.front();
    }
};

// One operation and the request it must produce. The name becomes part of the test name, and an
// empty body also means that no Content-Type is expected.
struct PlatformWire {
    std::string name;
    std::function<QCoro::Task<void>(PlatformApi*)> call;
    std::string method;
    std::string target;
    std::string body;
    // Enough for operations whose answer data is not read; the ones that parse data bring their
    // own answer.
    std::string answer = R"({"data":{}})";
};

class PlatformApiWire : public PlatformApiTest, public ::testing::WithParamInterface<PlatformWire> {};

TEST_P(PlatformApiWire, SendsEachOperationWithJsonAndTheToken)
{
    const auto& wire = GetParam();
    // The answer is tied to the expected method and target, so it has to be set before the call is
    // made.
    server.replyJson(wire.method, wire.target, wire.answer);
    api.setToken(QStringLiteral("tok-1"));

    await(wire.call(&api));

    const auto request = onlyRequest();
    EXPECT_EQ(request.method, wire.method);
    EXPECT_EQ(request.target, wire.target);
    EXPECT_EQ(request.body, wire.body);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    // header() gives an empty string for a header that was not sent, which is what a request
    // without a body must show.
    EXPECT_EQ(request.header("Content-Type"), wire.body.empty() ? "" : "application/json");
}

// The bodies are compared as text, so the order of the JSON members counts as well as the quoting.
// The vault entry names show the path escaping: + and @ become %2B and %40, and the slashes in
// "ai_key_openai/../x" become %2F, so the name stays one path segment and cannot climb to another
// resource.
INSTANTIATE_TEST_SUITE_P(
    Operations, PlatformApiWire,
    ::testing::Values(
        PlatformWire{"me", [](PlatformApi* api) { return discard(api->me()); }, "GET", "/api/v1/me", "", kMe},
        PlatformWire{"composeActions", [](PlatformApi* api) { return discard(api->composeActions()); }, "GET",
                     "/api/v1/compose-actions", "", R"({"data":[{"id":"a1","name":"Shorter","instruction":"Cut"}]})"},
        PlatformWire{"createComposeAction",
                     [](PlatformApi* api) { return discard(api->createComposeAction("Shorter", "Cut \"it\"")); },
                     "POST", "/api/v1/compose-actions", R"({"name":"Shorter","instruction":"Cut \"it\""})"},
        PlatformWire{"pushSenderRules",
                     [](PlatformApi* api) {
                         // The fields stand in the order account, rule type, value, action, as the
                         // expected body below spells out.
                         return api->pushSenderRules({{"ada@example.org", "domain", "news.example", "block"}});
                     },
                     "POST", "/api/v1/sender-rules",
                     R"({"rules":[{"account_ref":"ada@example.org","rule_type":"domain",)"
                     R"("normalized_value":"news.example","action":"block"}]})"},
        PlatformWire{"intelligenceToken", [](PlatformApi* api) { return discard(api->intelligenceToken()); },
                     "POST", "/api/v1/intelligence/token", "",
                     R"({"data":{"token":"ai-1","expires_at":"2026-01-05T09:15:00Z"}})"},
        PlatformWire{"fetchVault", [](PlatformApi* api) { return discard(api->fetchVault()); }, "GET",
                     "/api/v1/vault", "", R"({"data":{"vault":null,"entries":null}})"},
        PlatformWire{"createVault", [](PlatformApi* api) { return api->createVault("AQID"); }, "PUT",
                     "/api/v1/vault", R"({"kcv":"AQID","version":1})"},
        PlatformWire{"deleteVault", [](PlatformApi* api) { return api->deleteVault(); }, "DELETE", "/api/v1/vault",
                     ""},
        PlatformWire{"putVaultEntry", [](PlatformApi* api) { return api->putVaultEntry("imap_config_a+b@x.org", "AQ=="); },
                     "PUT", "/api/v1/vault/entries/imap_config_a%2Bb%40x.org", R"({"blob":"AQ=="})"},
        PlatformWire{"deleteVaultEntry", [](PlatformApi* api) { return api->deleteVaultEntry("ai_key_openai/../x"); },
                     "DELETE", "/api/v1/vault/entries/ai_key_openai%2F..%2Fx", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlatformApiTest, LoginGoesWithoutTokenAndKeepsTheOneItGets)
{
    server.replyJson("POST", "/api/v1/auth/login", R"({"data":{"token":"tok-9","device":{"id":"d1"}}})");
    server.replyJson("GET", "/api/v1/me", kMe);

    const auto result = await(api.login("ada@example.org", "pa\"ss", "Ostrel on windows"));
    // A second call on the same object shows that the token from the login is really used, not
    // just returned.
    await(api.me());

    EXPECT_EQ(result.token, "tok-9");
    EXPECT_EQ(api.token(), QStringLiteral("tok-9"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    // The quote in the password must arrive escaped. The platform member is sent in addition to
    // the three arguments.
    EXPECT_EQ(requests[0].body, R"({"email":"ada@example.org","password":"pa\"ss","device_name":"Ostrel on windows",)"
                                R"("platform":"windows"})");
    EXPECT_EQ(requests[0].header("Authorization"), "");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-9");
}

TEST_F(PlatformApiTest, WithoutATokenRequestsCarryNoAuthorization)
{
    server.replyJson("GET", "/api/v1/me", kMe);
    api.setToken(QStringLiteral("tok-1"));
    api.setToken(std::nullopt);

    await(api.me());

    // Looks into the header map itself, since header() would give the same empty string for a
    // header that was sent without a value.
    EXPECT_FALSE(onlyRequest().headers.contains("authorization"));
}

TEST_F(PlatformApiTest, LoginDataMustHoldTheTokenAndTheDeviceId)
{
    // In turn: no device, a device id that is a number, no token, and the right members without
    // the surrounding data object.
    for (const auto* data : {R"({"data":{"token":"t"}})", R"({"data":{"token":"t","device":{"id":7}}})",
                             R"({"data":{"device":{"id":"d"}}})", R"({"token":"t","device":{"id":"d"}})"}) {
        RecordingHttpServer local;
        local.replyJson("POST", "/api/v1/auth/login", data);
        PlatformApi client(std::make_shared<HttpClient>(), local.origin());
        EXPECT_THROW(await(client.login("a", "b", "c")), JsonTypeException) << data;
        // Each round has its own client, which starts without a token. A half-valid login must not
        // leave one behind, although the first two answers do hold a token.
        EXPECT_FALSE(client.token().has_value());
    }
}

TEST_F(PlatformApiTest, ReadsTheAccountOverviewWithTheBalanceTruncated)
{
    server.replyJson("GET", "/api/v1/me", kMe);

    // The balance of 12.9 becomes 12; rounding would give 13.
    EXPECT_EQ(await(api.me()), (AccountOverview{.name = "Ada Lovelace", .email = "ada@example.org",
                                                .planName = "Pro", .creditBalance = 12}));
}

// Each "me" answer lacks or mistypes one member the overview requires.
class MeShapes : public PlatformApiTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Swaps one fragment of the good answer for a broken one. If the fragment is not found, find()
// gives npos and replace() throws, so an outdated row fails instead of testing the intact answer.
TEST_P(MeShapes, FailTheCall)
{
    const auto& [from, to] = GetParam();
    std::string body = kMe;
    body.replace(body.find(from), std::string(from).size(), to);
    server.replyJson("GET", "/api/v1/me", body);

    EXPECT_THROW(await(api.me()), JsonTypeException) << body;
}

// Rows that remove a member take its trailing comma along, so the JSON stays valid and only the
// shape is wrong. The public id, plan key and entitlements are checked too, although the overview
// compared above does not name them.
INSTANTIATE_TEST_SUITE_P(Broken, MeShapes,
                         ::testing::Values(std::pair{R"("public_id":"u_1")", R"("public_id":1)"},
                                           std::pair{R"("name":"Ada Lovelace",)", ""},
                                           std::pair{R"("email":"ada@example.org")", R"("email":null)"},
                                           std::pair{R"("key":"pro")", R"("key":true)"},
                                           std::pair{R"("name":"Pro")", R"("name":["Pro"])"},
                                           std::pair{R"("credit_balance":12.9)", R"("credit_balance":"12")"},
                                           std::pair{R"(["compose"])", R"("compose")"},
                                           std::pair{R"("plan":{"key":"pro","name":"Pro"},)", ""}));

// The text is the whole of ApiException::text(), with the code in brackets and the message after
// it.
struct ErrorAnswer {
    std::string name;
    CannedResponse response;
    std::string text;
};

class PlatformErrors : public PlatformApiTest, public ::testing::WithParamInterface<ErrorAnswer> {};

TEST_P(PlatformErrors, BecomeApiExceptionsWithTheServiceWordsOrTheDefaults)
{
    server.reply("GET", "/api/v1/me", GetParam().response);
    try {
        await(api.me());
        // Reached only when the call succeeds. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "no ApiException";
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.text().toStdString(), GetParam().text);
    }
}

// Code and message fall back separately: the 403 answer keeps its own code and gets only the
// default message. A body that is empty, is not JSON or nests 80000 brackets deep gives both
// defaults, and so does a redirect to another origin.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlatformErrors,
    ::testing::Values(
        ErrorAnswer{"envelope",
                    {.status = 401, .body = R"({"error":{"code":"unauthenticated","message":"Sign in again.",)"
                                            R"("request_id":"r1"}})"},
                    "ApiException(unauthenticated): Sign in again."},
        ErrorAnswer{"emptyBody", {.status = 500}, "ApiException(internal_error): Something went wrong."},
        ErrorAnswer{"codeOnly", {.status = 403, .body = R"({"error":{"code":"forbidden"}})"},
                    "ApiException(forbidden): Something went wrong."},
        ErrorAnswer{"notAnEnvelope", {.status = 502, .body = "<html>Bad gateway</html>", .contentType = "text/html"},
                    "ApiException(internal_error): Something went wrong."},
        ErrorAnswer{"nestedTooDeep", {.status = 500, .body = R"({"error":)" + std::string(80000, '[')},
                    "ApiException(internal_error): Something went wrong."},
        ErrorAnswer{"redirectElsewhere", {.status = 302, .location = "http://127.0.0.1:1/"},
                    "ApiException(internal_error): Something went wrong."}),
    [](const auto& info) { return info.param.name; });

// A 204 answer has no body to parse, so this call must not insist on a data member. An empty rule
// list is still sent, as an empty array.
TEST_F(PlatformApiTest, ANoContentAnswerIsGoodWhereTheDataIsNotRead)
{
    server.reply("POST", "/api/v1/sender-rules", {.status = 204});

    EXPECT_NO_THROW(await(api.pushSenderRules({})));
    EXPECT_EQ(onlyRequest().body, R"({"rules":[]})");
}

TEST_F(PlatformApiTest, NeverFollowsARedirectToAnotherOriginWithTheToken)
{
    // A second server has another port and thus another origin. It holds a valid answer, so a
    // client that followed the redirect would succeed and the expected exception would be missing.
    RecordingHttpServer elsewhere;
    elsewhere.replyJson("GET", "/api/v1/me", kMe);
    server.reply("GET", "/api/v1/me", {.status = 307, .location = elsewhere.address("/api/v1/me")});
    api.setToken(QStringLiteral("tok-1"));

    EXPECT_ANY_THROW(await(api.me()));

    // The exception alone would not show where the token went; the empty record proves that
    // nothing reached the other server.
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(PlatformApiTest, ReadsTheAiTokenAndItsExpiry)
{
    server.replyJson("POST", "/api/v1/intelligence/token",
                     R"({"data":{"token":"ai-1","expires_at":"2026-01-05T09:15:00Z"}})");

    const auto token = await(api.intelligenceToken());

    EXPECT_EQ(token.token, "ai-1");
    // Compared in UTC, so the result does not depend on the zone of the machine.
    EXPECT_EQ(token.expiresAt.toUTC(), QDateTime(QDate(2026, 1, 5), QTime(9, 15), Qt::UTC));
}

} // namespace
} // namespace ostrel
