/*
 * Plays whole browser sign-ins against a local recording server. The service hands out an
 * authorization address, a played browser answers at the redirect address, the code is exchanged
 * for tokens, the mail address is read from the provider, and the refresh token lands in the vault
 * under it. Other cases refuse the answer, let the time run out, cancel, or fail the exchange, and
 * check what was stored or sent. The browser works from timers, so it needs a running event loop.
 */
#include "core/async/start_detached.h"
#include "core/errors/google_auth_exception.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/accounts/data/mail_accounts.h"
#include "features/accounts/data/pkce.h"
#include "support/await.h"
#include "support/manual_clock.h"
#include "support/recording_http_server.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::RecordingHttpServer;

const QDateTime kStart(QDate(2026, 12, 15), QTime(9, 0));

// The test plays the user's browser: it is handed the authorization page
// and, a moment later, follows the redirect the provider would send.
class PlayedBrowser {
public:
    // Builds the redirect's query from the authorization request's.
    using Answer = std::function<QUrlQuery(const QUrlQuery& authorization)>;

    explicit PlayedBrowser(Answer answer)
        : m_answer(std::move(answer))
    {
    }

    // Called by the service through SignInRequest. It only notes the address and schedules the
    // answer, so it returns before the redirect is requested.
    void open(const QUrl& url)
    {
        m_authorization = url;
        m_opened = true;
        const QUrlQuery query(url);
        // The redirect address is itself percent-encoded inside the query, so it has to be decoded
        // fully before it can serve as a URL.
        QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        redirect.setQuery(m_answer(query));
        // A zero timer fires only once control is back in the event loop. The lambda keeps a
        // pointer to this browser, which is why the destructor waits for the requests to end.
        QTimer::singleShot(0, [this, redirect] { startDetached(nullptr, follow(redirect)); });
    }

    // Runs the event loop until the browser has followed the redirect and
    // tried a second request.
    void waitUntilDone()
    {
        runUntilDone();
        ASSERT_TRUE(m_done) << "the browser never finished";
    }

    // Its requests must not outlive it.
    ~PlayedBrowser() { runUntilDone(); }

    // Whether one more request to the redirect address, after the first, was answered.
    bool secondRequestReached = false;
    QUrl m_authorization;
    // Empty until the first request is answered, so call waitUntilDone before reading it.
    std::optional<HttpResponse> page;

private:
    // Returns at once if no address was ever opened. Otherwise it waits in steps of 10 ms, at most
    // 1000 of them, so about ten seconds, and leaves it to the caller to check m_done.
    void runUntilDone()
    {
        for (int i = 0; i < 1000 && m_opened && !m_done; ++i) {
            // A short nested loop lets timers and sockets go on working, which a plain sleep would
            // block.
            QEventLoop pause;
            QTimer::singleShot(10, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }

    // Takes the address by value because the coroutine outlives the timer's lambda that passed it.
    QCoro::Task<void> follow(QUrl redirect)
    {
        HttpClient http;
        // Requests built before co_await: g++ 12 mishandles temporaries in its operand.
        HttpRequest first{.method = "GET", .url = redirect};
        auto answered = http.send(std::move(first));
        page = co_await std::move(answered);
        try {
            // The time limit keeps this request well inside the ten-second wait, even if something
            // accepts the connection and never answers.
            HttpRequest second{.method = "GET", .url = redirect, .timeLimit = 2s};
            auto again = http.send(std::move(second));
            co_await std::move(again);
            // Reached only when an answer came; the exception caught below is the expected
            // outcome, as the listener should be gone.
            secondRequestReached = true;
        } catch (const std::exception&) {
        }
        m_done = true;
    }

    Answer m_answer;
    bool m_opened = false;
    bool m_done = false;
};

// The answer of a user who agrees: a code, and the state copied from the request, by which the
// service recognizes its own sign-in.
QUrlQuery codeFor(const QUrlQuery& authorization)
{
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), QStringLiteral("4/0AQ-code"));
    answer.addQueryItem(QStringLiteral("state"), authorization.queryItemValue(QStringLiteral("state")));
    return answer;
}

class OAuthSignInTest : public ::testing::Test {
protected:
    // Not a coroutine itself: it sets up the request and hands on the service's task. The browser
    // is captured by reference and must live until that task is finished.
    QCoro::Task<ConnectedAccount> signIn(const QString& providerType, PlayedBrowser& browser)
    {
        request = std::make_unique<SignInRequest>([&browser](const QUrl& url) { browser.open(url); });
        return accounts->signIn(providerType, request.get());
    }

    std::string tokenAnswer(const std::string& refreshToken = "1//refresh-g")
    {
        return R"({"access_token":"ya29.first","expires_in":3599,"refresh_token":")" + refreshToken + R"("})";
    }

    RecordingHttpServer server;
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>(kStart);
    std::shared_ptr<InMemorySecretVault> vault = std::make_shared<InMemorySecretVault>();
    // Declared after the server, clock and vault it is built from. The sign-in limit of 300 ms is
    // ample for a browser that answers from a zero timer, and keeps the time-out test short.
    std::shared_ptr<MailAccountsService> accounts = std::make_shared<MailAccountsService>(
        MailAccountsService::Dependencies{.vault = vault,
                                          .clock = clock,
                                          .http = std::make_shared<HttpClient>(),
                                          .workers = std::make_shared<WorkerPool>(),
                                          .endpoints = MailServiceEndpoints{.gmail = server.origin(),
                                                                            .graph = server.origin(),
                                                                            .googleAuth = server.origin(),
                                                                            .googleSignIn = server.origin(),
                                                                            .microsoftAuth = server.origin()},
                                          .signInTimeLimit = 300ms});
    // Owns the request while the service works with a bare pointer to it, so it must not be
    // replaced during a sign-in.
    std::unique_ptr<SignInRequest> request;
};

TEST(Pkce, TheChallengeIsTheBase64UrlSha256OfTheVerifier)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const PkcePair pair = makePkcePair();
    // 32 bytes are 256 bits, and at six bits a character that makes 42.7, so 43 characters of
    // Base64url without padding.
    EXPECT_EQ(pair.verifier.size(), 43);
    EXPECT_NE(makePkcePair().verifier, pair.verifier);
}

TEST_F(OAuthSignInTest, GmailSignInStoresTheRefreshTokenUnderTheAddress)
{
    server.replyJson("POST", "/token", tokenAnswer());
    server.replyJson("GET", "/gmail/v1/users/me/profile", R"({"emailAddress":"ann@gmail.example","messagesTotal":3})");
    PlayedBrowser browser(codeFor);

    const auto account = await(signIn(QStringLiteral("gmail"), browser));

    EXPECT_EQ(account, (ConnectedAccount{QStringLiteral("ann@gmail.example"), QStringLiteral("gmail")}));
    EXPECT_EQ(await(vault->read(QStringLiteral("mail_oauth_ann@gmail.example"))), QStringLiteral("1//refresh-g"));
    const QUrlQuery authorization(browser.m_authorization);
    EXPECT_EQ(browser.m_authorization.path(), QStringLiteral("/o/oauth2/v2/auth"));
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // Google issues a refresh token only when offline access is asked for.
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
    EXPECT_EQ(authorization.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("https://mail.google.com/"));
    // Only the beginning is compared, since the port after it is not known beforehand.
    EXPECT_TRUE(authorization.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("http://127.0.0.1:")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    // A form body has the syntax of a URL query, so QUrlQuery can take it apart.
    const QUrlQuery exchange(QString::fromStdString(requests[0].body));
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/0AQ-code"));
    EXPECT_EQ(pkceChallenge(exchange.queryItemValue(QStringLiteral("code_verifier"))),
              authorization.queryItemValue(QStringLiteral("code_challenge")))
        << "the verifier sent matches the challenge the browser saw";
    // The profile is read with the access token just received, and the address in it names the
    // vault entry.
    EXPECT_EQ(requests[1].header("authorization"), "Bearer ya29.first");
    // The sign-in can return while the browser is still busy with its second request, so its
    // results are read only after this wait.
    browser.waitUntilDone();
    ASSERT_TRUE(browser.page);
    EXPECT_NE(browser.page->body.indexOf("Sign-in finished"), -1);
    EXPECT_FALSE(browser.secondRequestReached) << "the listener takes one request only";
    EXPECT_EQ(await(accounts->freshAccessToken(account.email, account.providerType)), QStringLiteral("ya29.first"))
        << "the first access token is cached";
}

TEST_F(OAuthSignInTest, MicrosoftSignInAsksForTheMailScopesAndReadsTheAddressFromMe)
{
    server.replyJson("POST", "/common/oauth2/v2.0/token", tokenAnswer("M.R3_first"));
    // With mail null, the address has to come from userPrincipalName.
    server.replyJson("GET", "/v1.0/me", R"({"mail":null,"userPrincipalName":"bo@contoso.example"})");
    PlayedBrowser browser(codeFor);

    const auto account = await(signIn(QStringLiteral("microsoft"), browser));

    EXPECT_EQ(account, (ConnectedAccount{QStringLiteral("bo@contoso.example"), QStringLiteral("microsoft")}));
    EXPECT_EQ(await(vault->read(QStringLiteral("mail_oauth_bo@contoso.example"))), QStringLiteral("M.R3_first"));
    EXPECT_EQ(browser.m_authorization.path(), QStringLiteral("/common/oauth2/v2.0/authorize"));
    const QUrlQuery exchange(QString::fromStdString(server.requests()[0].body));
    // QUrlQuery leaves pluses alone, so the scopes appear here as they were sent and not with
    // spaces.
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("scope")), QStringLiteral("offline_access+User.Read+Mail.ReadWrite+Mail.Send"))
        << "form-encoded";
}

// For each case, error is the complete exception text and page only a piece of what the browser is
// shown.
struct FailedSignIn {
    const char* name;
    PlayedBrowser::Answer answer;
    int tokenStatus;
    const char* error;
    const char* page;
};

// In the first two cases the token endpoint would answer 200, so it is the browser's answer alone
// that stops the sign-in.
const FailedSignIn kFailures[] = {
    {"WrongState",
     [](const QUrlQuery&) {
         QUrlQuery answer;
         answer.addQueryItem(QStringLiteral("code"), QStringLiteral("stolen"));
         answer.addQueryItem(QStringLiteral("state"), QStringLiteral("another-request"));
         return answer;
     },
     200, "GoogleAuthException: The browser's answer does not belong to this sign-in.", "does not belong"},
    {"AccessDenied",
     [](const QUrlQuery& authorization) {
         QUrlQuery answer;
         answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
         // The state is the right one here, so the refusal can only come from the error item.
         answer.addQueryItem(QStringLiteral("state"), authorization.queryItemValue(QStringLiteral("state")));
         return answer;
     },
     200, "GoogleAuthException: Access was not granted.", "Access was not granted."},
    {"TokenEndpointFails", codeFor, 400, "GoogleAuthException: Token exchange failed (400).", "Token exchange failed"},
};

class OAuthSignInFailure : public OAuthSignInTest, public ::testing::WithParamInterface<FailedSignIn> {};

TEST_P(OAuthSignInFailure, NothingIsStoredAndTheBrowserSaysWhy)
{
    // The body holds good tokens even when the status is 400, so the status alone has to cause the
    // failure.
    server.reply("POST", "/token", {.status = GetParam().tokenStatus, .body = tokenAnswer()});
    // Ready so that a sign-in wrongly carried on would find an address and leave the vault entry
    // checked below.
    server.replyJson("GET", "/gmail/v1/users/me/profile", R"({"emailAddress":"ann@gmail.example"})");
    PlayedBrowser browser(GetParam().answer);
    try {
        await(signIn(QStringLiteral("gmail"), browser));
        FAIL() << "signed in";
    } catch (const GoogleAuthException& error) {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
    EXPECT_EQ(await(vault->read(QStringLiteral("mail_oauth_ann@gmail.example"))), std::nullopt);
    browser.waitUntilDone();
    ASSERT_TRUE(browser.page);
    EXPECT_NE(browser.page->body.indexOf(GetParam().page), -1);
    // Only TokenEndpointFails sends this code; the other cases send a different one or none.
    EXPECT_EQ(browser.page->body.indexOf("4/0AQ-code"), -1) << "the code never shows";
}

INSTANTIATE_TEST_SUITE_P(Cases, OAuthSignInFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OAuthSignInTest, TheListenerGivesUpAfterItsTimeLimitAndOnCancel)
{
    // Ignores the address, so no redirect ever arrives and the time limit ends the sign-in.
    request = std::make_unique<SignInRequest>([](const QUrl&) {});
    EXPECT_THROW(await(accounts->signIn(QStringLiteral("gmail"), request.get())), GoogleAuthException);

    // Cancels from a timer, after the callback has returned and the service is waiting. The exact
    // message below tells this end apart from a time-out.
    request = std::make_unique<SignInRequest>([this](const QUrl&) { QTimer::singleShot(0, [this] { request->cancel(); }); });
    try {
        await(accounts->signIn(QStringLiteral("microsoft"), request.get()));
        FAIL() << "signed in";
    } catch (const GoogleAuthException& error) {
        EXPECT_STREQ(error.what(), "GoogleAuthException: Sign-in was cancelled.");
    }
    // Without a code there is nothing to exchange, so neither attempt may reach the token
    // endpoint.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OAuthSignInTest, ARotatedRefreshTokenReplacesTheStoredOne)
{
    await(vault->write(QStringLiteral("mail_oauth_bo@contoso.example"), QStringLiteral("M.R3_old")));
    server.replyJson("POST", "/common/oauth2/v2.0/token", tokenAnswer("M.R3_new"));
    EXPECT_EQ(await(accounts->freshAccessToken(QStringLiteral("bo@contoso.example"), QStringLiteral("microsoft"))),
              QStringLiteral("ya29.first"));
    // A refresh token in the answer takes the old one's place, so the next refresh uses the new
    // one.
    EXPECT_EQ(await(vault->read(QStringLiteral("mail_oauth_bo@contoso.example"))), QStringLiteral("M.R3_new"));
}

} // namespace
} // namespace ostrel
