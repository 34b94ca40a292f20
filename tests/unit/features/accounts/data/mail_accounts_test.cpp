/*
 * Drives the Google and Microsoft refresh-token clients, and the accounts service built on them,
 * against a local HTTP server that gives prepared answers and records what it receives. The first
 * half checks the exact form posted and how answers become tokens or errors. The second half
 * checks the service: where it finds credentials, when it reuses a cached access token, and which
 * backend a provider type leads to. Time comes from a clock set by hand, so expiry is exact.
 */
#include "core/errors/google_auth_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/net/form_encoding.h"
#include "features/accounts/data/google_auth.h"
#include "features/accounts/data/mail_accounts.h"
#include "features/accounts/data/microsoft_auth.h"
#include "support/await.h"
#include "core/storage/in_memory_secret_vault.h"
#include "support/manual_clock.h"
#include "support/recording_http_server.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::CannedResponse;
using testing::ManualClock;
using testing::RecordingHttpServer;

const std::string kGoogleToken = "/token";
const std::string kMicrosoftToken = "/common/oauth2/v2.0/token";
// In Central European time the clocks jump from 2:00 to 3:00 this night, so in that zone an hour
// added to 1:30 gives 3:30. Lifetimes have to be counted in elapsed seconds for the expectations
// to hold there too.
const QDateTime kStart(QDate(2026, 3, 29), QTime(1, 30));


// The token is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
std::string tokenAnswer(const std::string& accessToken, int expiresIn = 3600)
{
    return R"({"access_token":")" + accessToken + R"(","expires_in":)" + std::to_string(expiresIn) +
           R"(,"token_type":"Bearer","scope":"https://mail.google.com/"})";
}

// Passes only if the call throws GoogleAuthException with exactly this text; another exception
// type escapes to the test and fails it there. FAIL returns from this helper alone, so the calling
// test goes on to its next check.
void expectGuardedFailure(const std::function<void()>& call, const char* text)
{
    try {
        call();
        FAIL() << "no exception";
    } catch (const GoogleAuthException& error) {
        EXPECT_STREQ(error.what(), text);
    }
}

// --- the refresh-token grant ------------------------------------------------

class TokenGrantTest : public ::testing::Test {
protected:
    RecordingHttpServer server;
    // Stands still until a test sets it, which is why expiry times can be compared for equality.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
};

TEST_F(TokenGrantTest, GooglePostsTheGrantAsAFormAndReadsTheLifetime)
{
    // A lifetime other than 3600 shows that expires_in was read, since an hour is also the default
    // when it is absent.
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.a0", 1200));
    GoogleAuth google(std::make_shared<HttpClient>(), clock, server.origin(), "1234-abc.apps.googleusercontent.com");

    const auto tokens = await(google.refresh("1//0gXy+Z/w"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kGoogleToken);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Authorization"), "");
    // The whole body is compared, so field order is fixed and no client secret may appear. Slashes
    // turn into %2F and the plus into %2B; a bare plus in a form would be read back as a space.
    EXPECT_EQ(requests[0].body,
              "client_id=1234-abc.apps.googleusercontent.com&grant_type=refresh_token&refresh_token=1%2F%2F0gXy%2BZ%2Fw");
    EXPECT_EQ(tokens, (GoogleTokens{.accessToken = "ya29.a0", .expiresAt = kStart.addSecs(1200)}));
}

TEST_F(TokenGrantTest, MicrosoftAddsTheMailScopesLast)
{
    server.replyJson("POST", kMicrosoftToken, tokenAnswer("EwB4A"));
    MicrosoftAuth microsoft(std::make_shared<HttpClient>(), clock, server.origin(), "0f3e-client");

    await(microsoft.refresh("M.R3_BAY"));

    ASSERT_EQ(server.requests().size(), 1U);
    // The pluses are the form encoding of the spaces between scopes.
    EXPECT_EQ(server.requests()[0].body, "client_id=0f3e-client&grant_type=refresh_token&refresh_token=M.R3_BAY"
                                         "&scope=offline_access+User.Read+Mail.ReadWrite+Mail.Send");
}

TEST_F(TokenGrantTest, AnAnswerWithoutLifetimeLastsAnHour)
{
    server.replyJson("POST", kGoogleToken, R"({"access_token":"ya29.b"})");

    // The temporary client lives until the end of the full expression, so it is still there while
    // await runs its refresh.
    const auto tokens = await(GoogleAuth(std::make_shared<HttpClient>(), clock, server.origin(), "c").refresh("r"));

    EXPECT_EQ(tokens.expiresAt, kStart.addSecs(3600));
}

TEST_F(TokenGrantTest, AnAnswerWithoutAccessTokenIsATypeError)
{
    server.replyJson("POST", kGoogleToken, R"({"expires_in":3600})");

    // A 200 with JSON but no token surfaces as JsonTypeException, not as the failed exchange that
    // the cases below expect.
    EXPECT_THROW(await(GoogleAuth(std::make_shared<HttpClient>(), clock, server.origin(), "c").refresh("r")), JsonTypeException);
}

struct GrantFailure {
    std::string name;
    CannedResponse response;
    // The complete message, compared character by character.
    const char* text;
};

// Takes server and clock from TokenGrantTest and adds only the parameter.
class TokenGrantFailure : public TokenGrantTest, public ::testing::WithParamInterface<GrantFailure> {};

TEST_P(TokenGrantFailure, OnlyAnExact200WithABodySucceeds)
{
    server.reply("POST", kMicrosoftToken, GetParam().response);
    MicrosoftAuth microsoft(std::make_shared<HttpClient>(), clock, server.origin(), "c");

    // The Microsoft client reports failures with GoogleAuthException too, so one helper serves
    // both providers.
    expectGuardedFailure([&microsoft] { await(microsoft.refresh("r")); }, GetParam().text);
}

// The message carries the status and nothing of the body, so the provider's own description is not
// passed on. A 201 is refused even with a good token inside, and a 200 is refused when its body is
// empty or is a web page instead of JSON.
INSTANTIATE_TEST_SUITE_P(
    Answers, TokenGrantFailure,
    ::testing::Values(
        GrantFailure{"invalidGrant",
                     {.status = 400, .body = R"({"error":"invalid_grant","error_description":"AADSTS70000: expired"})"},
                     "GoogleAuthException: Token exchange failed (400)."},
        GrantFailure{"created", {.status = 201, .body = tokenAnswer("x")}, "GoogleAuthException: Token exchange failed (201)."},
        GrantFailure{"emptyOk", {.status = 200}, "GoogleAuthException: Token exchange failed (200)."},
        GrantFailure{"htmlOk", {.status = 200, .body = "<html>captive portal</html>", .contentType = "text/html"},
                     "GoogleAuthException: Token exchange failed (200)."},
        GrantFailure{"serverError", {.status = 503, .body = ""}, "GoogleAuthException: Token exchange failed (503)."}),
    [](const auto& info) { return info.param.name; });

// A 307 or 308 would post the refresh token again to whatever address it
// names: the redirect is the failure, and the other server hears nothing.
TEST_F(TokenGrantTest, ARedirectIsAFailureAndThePostIsNotRepeatedElsewhere)
{
    RecordingHttpServer elsewhere;
    // The other server would answer with a usable token, so a followed redirect would end in
    // success and miss the expected exception.
    elsewhere.replyJson("POST", kGoogleToken, tokenAnswer("stolen"));
    const std::vector<int> statuses{302, 307, 308};
    for (const int status : statuses) {
        // Answers for one path are queued and used in order, one for each refresh in the loop
        // below.
        server.reply("POST", kGoogleToken, {.status = status, .location = elsewhere.address(kGoogleToken)});
    }
    for (const int status : statuses) {
        GoogleAuth google(std::make_shared<HttpClient>(), clock, server.origin(), "c");

        // The temporary byte array behind constData lives until this call has returned, so the
        // pointer stays valid for the comparison.
        expectGuardedFailure([&google] { await(google.refresh("1//secret")); },
                             QStringLiteral("GoogleAuthException: Token exchange failed (%1).").arg(status).toUtf8().constData());
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

// --- the accounts service ---------------------------------------------------

class MailAccountsTest : public ::testing::Test {
protected:
    RecordingHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<InMemorySecretVault> vault = std::make_shared<InMemorySecretVault>();
    // Members are initialized in declaration order, so server, clock and vault must stay above
    // this one. All endpoints lead to the same server, which leaves the request path to tell which
    // backend was addressed.
    std::shared_ptr<MailAccountsService> accounts = std::make_shared<MailAccountsService>(
        MailAccountsService::Dependencies{.vault = vault,
                                          .clock = clock,
                                          .http = std::make_shared<HttpClient>(),
                                          .workers = std::make_shared<WorkerPool>(),
                                          .endpoints = MailServiceEndpoints{.gmail = server.origin(),
                                                                            .graph = server.origin(),
                                                                            .googleAuth = server.origin(),
                                                                            .microsoftAuth = server.origin()}});

    // Plants a credential the way the service looks it up: the prefix mail_oauth_ followed by the
    // address.
    void storeRefreshToken(const QString& account, const QString& token)
    {
        await(vault->write("mail_oauth_" + account, token));
    }

    // Reduces the recorded requests to method and path, in order of arrival, so that a test can
    // compare the whole conversation at once.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> list;
        for (const auto& request : server.requests()) {
            list.push_back(request.method + ' ' + request.path);
        }
        return list;
    }
};

TEST_F(MailAccountsTest, WithoutAStoredRefreshTokenTheAccountMustBeReconnected)
{
    // The missing token is noticed in the vault, before anything is sent.
    expectGuardedFailure([this] { await(accounts->freshAccessToken("ann@example.com", "gmail")); },
                         "GoogleAuthException: No stored credentials for ann@example.com. Reconnect the account.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MailAccountsTest, ImapAccountsTakeTheirSettingsFromTheStoreAndContactNoOAuthServer)
{
    // Making the provider succeeds without stored settings; the error comes with its first action.
    auto provider = accounts->providerFor("ann@example.com", "imap_smtp");

    expectGuardedFailure([&] { await(provider->markRead("7", true)); },
                         "GoogleAuthException: No stored IMAP settings for ann@example.com. Reconnect the account.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MailAccountsTest, RefreshesWithTheBuiltInClientIdAndTheStoredToken)
{
    storeRefreshToken("ann@example.com", "1//stored");
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.first"));

    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "ya29.first");

    ASSERT_EQ(server.requests().size(), 1U);
    // The expected body is built with encodeForm from the built-in client id, so a changed id does
    // not break this test.
    EXPECT_EQ(QByteArray::fromStdString(server.requests()[0].body),
              encodeForm({{"client_id", GoogleAuth::builtInClientId()},
                          {"grant_type", "refresh_token"},
                          {"refresh_token", "1//stored"}}));
}

TEST_F(MailAccountsTest, UsesTheCachedTokenWhileMoreThanAMinuteIsLeft)
{
    storeRefreshToken("ann@example.com", "r");
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.first"));
    // Queued so that a refresh made too early would show up as ya29.second.
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.second"));
    const auto expiry = kStart.addSecs(3600);

    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "ya29.first");
    // The token lasts 3600 seconds. At 3539 seconds 61 are left and the cached one is used; at
    // 3541 only 59 are left and a new one is fetched. Exactly 60 is not pinned here.
    clock->set(expiry.addSecs(-61));
    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "ya29.first");
    EXPECT_EQ(server.requests().size(), 1U);

    clock->set(expiry.addSecs(-59));
    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "ya29.second");
    EXPECT_EQ(server.requests().size(), 2U);
    // These answers carry no refresh token, so the stored one must stay as it is.
    EXPECT_EQ(await(vault->read("mail_oauth_ann@example.com")), "r");
}

TEST_F(MailAccountsTest, ProvidersOfEveryAccountShareOneConnection)
{
    storeRefreshToken("ann@example.com", "r1");
    storeRefreshToken("bob@example.com", "r2");
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.ann"));
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.bob"));
    server.replyJson("POST", "/gmail/v1/users/me/messages/m1/modify", "{}");

    // A provider is made for each pass and action, as the engine does.
    for (const auto* account : {"ann@example.com", "bob@example.com"}) {
        // The provider is destroyed at the end of each round, so a connection that survives into
        // the next must belong to something the providers share.
        auto provider = accounts->providerFor(account, "gmail");
        await(provider->markRead("m1", true));
    }

    const auto requests = server.requests();
    // A token request and a change for each of the two accounts.
    ASSERT_EQ(requests.size(), 4U);
    for (const auto& request : requests) {
        // The client's port names its TCP connection: the same port in all four requests means
        // that no second connection was opened.
        EXPECT_EQ(request.remotePort, requests[0].remotePort) << request.method << ' ' << request.path;
    }
}

TEST_F(MailAccountsTest, AFailedRefreshLeavesTheCacheAsItWas)
{
    storeRefreshToken("ann@example.com", "r");
    server.replyJson("POST", kGoogleToken, tokenAnswer("ya29.first"));
    server.reply("POST", kGoogleToken, {.status = 400, .body = R"({"error":"invalid_grant"})"});
    await(accounts->freshAccessToken("ann@example.com", "gmail"));

    // At the moment of expiry the cached token is no longer usable, so the service refreshes and
    // meets the 400.
    clock->set(kStart.addSecs(3600));
    expectGuardedFailure([this] { await(accounts->freshAccessToken("ann@example.com", "gmail")); },
                         "GoogleAuthException: Token exchange failed (400).");

    // Turning the clock back makes the first token valid again, with 3540 seconds left. It is
    // returned without a third request, which proves that the failed refresh did not clear or
    // overwrite the cache.
    clock->set(kStart.addSecs(60));
    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "ya29.first");
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(MailAccountsTest, CachesPerAccountAndPicksTheEndpointByProviderType)
{
    storeRefreshToken("ann@example.com", "g");
    storeRefreshToken("bob@contoso.com", "m");
    server.replyJson("POST", kGoogleToken, tokenAnswer("google"));
    server.replyJson("POST", kMicrosoftToken, tokenAnswer("microsoft"));

    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "google");
    EXPECT_EQ(await(accounts->freshAccessToken("bob@contoso.com", "microsoft")), "microsoft");
    // Comes after the other account's refresh, so a cache with a single slot would have lost this
    // token and asked again.
    EXPECT_EQ(await(accounts->freshAccessToken("ann@example.com", "gmail")), "google");

    EXPECT_EQ(paths(), (std::vector<std::string>{"POST " + kGoogleToken, "POST " + kMicrosoftToken}));
}

// A provider type as stored for an account, the complete list of requests it should cause, and the
// Authorization value of the last one.
struct ProviderCase {
    std::string name;
    QString providerType;
    std::vector<std::string> requests;
    std::string bearer;
};

class MailAccountsProvider : public MailAccountsTest, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(MailAccountsProvider, BuildsTheBackendOfTheProviderTypeWithoutContactingIt)
{
    storeRefreshToken("ann@example.com", "r");
    // The two token endpoints give different tokens, so the bearer value shows which of them was
    // asked.
    server.replyJson("POST", kGoogleToken, tokenAnswer("tok-g"));
    server.replyJson("POST", kMicrosoftToken, tokenAnswer("tok-m"));
    server.replyJson("POST", "/gmail/v1/users/me/messages/m1/modify", "{}");
    server.replyJson("PATCH", "/v1.0/me/messages/m1", "{}");

    // Two providers for one account: the expected lists hold a single token request, so the second
    // has to reuse the token fetched by the first.
    auto first = accounts->providerFor("ann@example.com", GetParam().providerType);
    auto second = accounts->providerFor("ann@example.com", GetParam().providerType);
    // Making a provider must not reach the network; the token is fetched at its first action.
    EXPECT_TRUE(server.requests().empty());

    await(first->markRead("m1", true));
    await(second->markRead("m1", true));

    EXPECT_EQ(paths(), GetParam().requests);
    EXPECT_EQ(server.requests().back().header("Authorization"), GetParam().bearer);
}

// Uses kGoogleToken, which is safe only because globals of one file are initialized in the order
// they are defined.
const std::vector<std::string> kGmailRequests{"POST " + kGoogleToken, "POST /gmail/v1/users/me/messages/m1/modify",
                                              "POST /gmail/v1/users/me/messages/m1/modify"};

// The unknown type and the empty one both fall back to Gmail, so neither is an error.
INSTANTIATE_TEST_SUITE_P(
    Types, MailAccountsProvider,
    ::testing::Values(ProviderCase{"gmail", "gmail", kGmailRequests, "Bearer tok-g"},
                      ProviderCase{"unknownIsGmail", "pop3", kGmailRequests, "Bearer tok-g"},
                      ProviderCase{"emptyIsGmail", "", kGmailRequests, "Bearer tok-g"},
                      ProviderCase{"microsoft", "microsoft",
                                   {"POST " + kMicrosoftToken, "PATCH /v1.0/me/messages/m1", "PATCH /v1.0/me/messages/m1"},
                                   "Bearer tok-m"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
