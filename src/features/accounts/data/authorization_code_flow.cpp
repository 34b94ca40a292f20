#include "features/accounts/data/authorization_code_flow.h"

#include "core/errors/google_auth_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"
#include "core/net/form_encoding.h"
#include "features/accounts/data/loopback_redirect_listener.h"
#include "features/accounts/data/pkce.h"

#include <QCoro/QCoroSignal>

namespace ostrel {

namespace {

constexpr int kStateBytes = 24;
constexpr qint64 kDefaultLifetimeSeconds = 3600;

QUrl authorizationUrl(const OAuthClient& client, const QString& redirectUri, const QString& state,
                      const QString& challenge)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), client.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("scope"), client.scope);
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    for (const auto& [name, value] : client.authorizeExtras) {
        query.addQueryItem(name, value);
    }
    QUrl url = client.authorizeUrl;
    url.setQuery(query);
    return url;
}

QString queryValue(const QUrlQuery& query, const QString& name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

AuthorizationCodeFlow::AuthorizationCodeFlow(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock,
                                             std::chrono::milliseconds listenerTimeLimit)
    : m_http(std::move(http))
    , m_clock(std::move(clock))
    , m_listenerTimeLimit(listenerTimeLimit)
{
}

QCoro::Task<SignedInAccount> AuthorizationCodeFlow::signIn(OAuthClient client, SignInRequest* request)
{
    auto listener = std::make_unique<LoopbackRedirectListener>(m_listenerTimeLimit);
    if (!listener->listen()) {
        throw GoogleAuthException(QStringLiteral("Could not wait for the browser's answer on this computer."));
    }
    QObject::connect(request, &SignInRequest::cancelled, listener.get(), &LoopbackRedirectListener::cancel);
    const PkcePair pkce = makePkcePair();
    const QString state = randomUrlToken(kStateBytes);
    const QString redirectUri = listener->redirectUri();
    if (request->isCancelled()) {
        listener->cancel();
    } else {
        request->openBrowser(authorizationUrl(client, redirectUri, state, pkce.challenge));
    }
    if (!listener->outcome()) {
        co_await qCoro(listener.get(), &LoopbackRedirectListener::ended);
    }
    const RedirectOutcome outcome = *listener->outcome();
    if (!outcome.query) {
        throw GoogleAuthException(outcome.failure);
    }
    const QUrlQuery& query = *outcome.query;
    std::optional<QString> refusal;
    if (queryValue(query, QStringLiteral("state")) != state) {
        refusal = QStringLiteral("The browser's answer does not belong to this sign-in.");
    } else if (const QString error = queryValue(query, QStringLiteral("error")); !error.isEmpty()) {
        // Only the standard error code: the description is the provider's text.
        refusal = error == QLatin1String("access_denied")
            ? QStringLiteral("Access was not granted.")
            : QStringLiteral("The provider refused the sign-in (%1).").arg(error.left(64).toHtmlEscaped());
    } else if (queryValue(query, QStringLiteral("code")).isEmpty()) {
        refusal = QStringLiteral("The provider's answer carries no authorization code.");
    }
    if (refusal) {
        listener->answer(refusal);
        throw GoogleAuthException(*refusal);
    }

    std::exception_ptr failure;
    std::optional<SignedInAccount> account;
    try {
        auto finishing = finish(client, queryValue(query, QStringLiteral("code")), redirectUri, pkce.verifier);
        account = co_await std::move(finishing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString text = QStringLiteral("the provider could not be reached.");
        try {
            std::rethrow_exception(failure);
        } catch (const PrefixedException& error) {
            text = error.message();
        } catch (...) {
        }
        listener->answer(text);
        std::rethrow_exception(failure);
    }
    listener->answer(std::nullopt);
    co_return *account;
}

QCoro::Task<SignedInAccount> AuthorizationCodeFlow::finish(const OAuthClient& client, QString code,
                                                           QString redirectUri, QString verifier)
{
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("client_id"), client.clientId},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("code_verifier"), verifier},
    };
    if (!client.clientSecret.isEmpty()) {
        fields.append({QStringLiteral("client_secret"), client.clientSecret});
    }
    if (client.scopeInTokenRequest) {
        fields.append({QStringLiteral("scope"), client.scope});
    }
    HttpRequest exchange{.method = QByteArrayLiteral("POST"), .url = client.tokenUrl, .body = encodeForm(fields)};
    exchange.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    exchange.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    exchange.sendOnce = true;
    // Neither the code nor the token follows a redirect to another address.
    exchange.redirects = RedirectRule::never;
    const auto answer = co_await m_http->send(std::move(exchange));
    if (answer.status != 200) {
        throw GoogleAuthException(QStringLiteral("Token exchange failed (%1).").arg(answer.status));
    }
    QString accessToken;
    std::optional<QString> refreshToken;
    qint64 lifetime = kDefaultLifetimeSeconds;
    try {
        const QJsonObject tokens = parseJsonObject(answer.body, QStringLiteral("token response"));
        accessToken = requiredText(tokens, QStringLiteral("access_token"), QStringLiteral("token response"));
        refreshToken = optionalText(tokens, QStringLiteral("refresh_token"));
        lifetime = integerField(tokens, QStringLiteral("expires_in"), kDefaultLifetimeSeconds);
    } catch (const JsonTypeException&) {
        throw GoogleAuthException(QStringLiteral("The token response could not be read."));
    }
    if (!refreshToken || refreshToken->isEmpty()) {
        throw GoogleAuthException(QStringLiteral("The provider gave no refresh token, so Ostrel could not stay signed in."));
    }

    HttpRequest profile{.method = QByteArrayLiteral("GET"), .url = client.profileUrl};
    profile.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toUtf8()});
    profile.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    profile.redirects = RedirectRule::never;
    const auto me = co_await m_http->send(std::move(profile));
    if (me.status != 200) {
        throw GoogleAuthException(QStringLiteral("Reading the account's address failed (%1).").arg(me.status));
    }
    QString address;
    try {
        const QJsonObject fields = parseJsonObject(me.body, QStringLiteral("profile"));
        for (const auto& name : client.addressFields) {
            if (const auto value = optionalText(fields, name); value && !value->trimmed().isEmpty()) {
                address = value->trimmed();
                break;
            }
        }
    } catch (const JsonTypeException&) {
        // An unreadable profile names no address either.
    }
    if (address.isEmpty()) {
        throw GoogleAuthException(QStringLiteral("The provider did not tell the account's address."));
    }
    co_return SignedInAccount{
        .address = address,
        .refreshToken = *refreshToken,
        .tokens = GoogleTokens{.accessToken = accessToken, .expiresAt = m_clock->now().addSecs(lifetime)},
    };
}

} // namespace ostrel
