#include "features/accounts/data/microsoft_auth.h"

#include "core/net/rest_url.h"
#include "features/accounts/data/oauth_client_ids.h"

namespace ostrel {

QUrl MicrosoftAuth::defaultOrigin()
{
    return QUrl(QStringLiteral("https://login.microsoftonline.com"));
}

QString MicrosoftAuth::builtInClientId()
{
    return QString::fromUtf8(oauth_client_ids::microsoft);
}

MicrosoftAuth::MicrosoftAuth(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock, const QUrl& origin, QString clientId)
    : RefreshTokenGrant(
        std::move(http), restUrl(origin,
            {QStringLiteral("common"), QStringLiteral("oauth2"), QStringLiteral("v2.0"), QStringLiteral("token")}),
        std::move(clientId), QString::fromUtf8(oauth_client_ids::microsoftSecret), MicrosoftAuth::kScope, std::move(clock))
{
}

} // namespace ostrel
