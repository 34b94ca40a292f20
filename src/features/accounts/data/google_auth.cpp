#include "features/accounts/data/google_auth.h"

#include "core/net/rest_url.h"
#include "features/accounts/data/oauth_client_ids.h"

namespace ostrel {

QUrl GoogleAuth::defaultOrigin()
{
    return QUrl(QStringLiteral("https://oauth2.googleapis.com"));
}

QString GoogleAuth::builtInClientId()
{
    return QString::fromUtf8(oauth_client_ids::google);
}

GoogleAuth::GoogleAuth(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock, const QUrl& origin, QString clientId)
    : RefreshTokenGrant(std::move(http), restUrl(origin, {QStringLiteral("token")}), std::move(clientId),
                        QString::fromUtf8(oauth_client_ids::googleSecret), std::nullopt, std::move(clock))
{
}

} // namespace ostrel
