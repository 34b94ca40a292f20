#include "features/accounts/data/refresh_token_grant.h"

#include "core/errors/google_auth_exception.h"
#include "core/errors/http_status_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"
#include "core/net/form_encoding.h"

namespace ostrel {
namespace {

constexpr qint64 kDefaultLifetimeSeconds = 3600;

} // namespace

RefreshTokenGrant::RefreshTokenGrant(std::shared_ptr<HttpClient> http, QUrl endpoint, QString clientId,
                                     QString clientSecret, std::optional<QString> scope, std::shared_ptr<const Clock> clock)
    : m_http(std::move(http))
    , m_endpoint(std::move(endpoint))
    , m_clientId(std::move(clientId))
    , m_clientSecret(std::move(clientSecret))
    , m_scope(std::move(scope))
    , m_clock(std::move(clock))
{
}

QCoro::Task<GoogleTokens> RefreshTokenGrant::refresh(QString refreshToken)
{
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
    };
    if (!m_clientSecret.isEmpty()) {
        fields.append({QStringLiteral("client_secret"), m_clientSecret});
    }
    if (m_scope) {
        fields.append({QStringLiteral("scope"), *m_scope});
    }
    HttpRequest request{.method = QByteArrayLiteral("POST"), .url = m_endpoint, .body = encodeForm(fields)};
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    // A 307 or 308 would post the refresh token again to whatever it names.
    request.redirects = RedirectRule::never;
    const auto response = co_await m_http->send(std::move(request));

    const auto failed = [&response] {
        return GoogleAuthException(QStringLiteral("Token exchange failed (%1).").arg(response.status),
                                   RetryAdvice{.transient = HttpStatusException::isTransientStatus(response.status)});
    };
    if (response.status != 200 || response.body.trimmed().isEmpty()) {
        throw failed();
    }
    QJsonObject answer;
    try {
        answer = parseJsonObject(response.body, QStringLiteral("token response"));
    } catch (const JsonTypeException&) {
        throw failed();
    }
    const auto lifetime = integerField(answer, QStringLiteral("expires_in"), kDefaultLifetimeSeconds);
    co_return GoogleTokens{
        .accessToken = requiredText(answer, QStringLiteral("access_token"), QStringLiteral("token response")),
        .expiresAt = m_clock->now().addSecs(lifetime),
        .refreshToken = optionalText(answer, QStringLiteral("refresh_token")),
    };
}

} // namespace ostrel
