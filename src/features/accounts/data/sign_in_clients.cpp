#include "features/accounts/data/sign_in_clients.h"

#include "core/net/rest_url.h"
#include "features/accounts/data/oauth_client_ids.h"

namespace ostrel {

OAuthClient gmailSignInClient(const MailServiceEndpoints& endpoints)
{
    return OAuthClient{
        .authorizeUrl = restUrl(endpoints.googleSignIn, {QStringLiteral("o"), QStringLiteral("oauth2"),
                                                         QStringLiteral("v2"), QStringLiteral("auth")}),
        .tokenUrl = restUrl(endpoints.googleAuth, {QStringLiteral("token")}),
        .clientId = GoogleAuth::builtInClientId(),
        .clientSecret = QString::fromUtf8(oauth_client_ids::googleSecret),
        .scope = QStringLiteral("https://mail.google.com/"),
        .authorizeExtras = {{QStringLiteral("access_type"), QStringLiteral("offline")},
                            {QStringLiteral("prompt"), QStringLiteral("consent")}},
        .scopeInTokenRequest = false,
        .profileUrl = restUrl(endpoints.gmail, {QStringLiteral("gmail"), QStringLiteral("v1"), QStringLiteral("users"),
                                                QStringLiteral("me"), QStringLiteral("profile")}),
        .addressFields = {QStringLiteral("emailAddress")},
    };
}

OAuthClient microsoftSignInClient(const MailServiceEndpoints& endpoints)
{
    const QStringList base{QStringLiteral("common"), QStringLiteral("oauth2"), QStringLiteral("v2.0")};
    return OAuthClient{
        .authorizeUrl = restUrl(endpoints.microsoftAuth, base + QStringList{QStringLiteral("authorize")}),
        .tokenUrl = restUrl(endpoints.microsoftAuth, base + QStringList{QStringLiteral("token")}),
        .clientId = MicrosoftAuth::builtInClientId(),
        .clientSecret = QString::fromUtf8(oauth_client_ids::microsoftSecret),
        .scope = MicrosoftAuth::kScope,
        .authorizeExtras = {{QStringLiteral("response_mode"), QStringLiteral("query")},
                            {QStringLiteral("prompt"), QStringLiteral("select_account")}},
        .scopeInTokenRequest = true,
        .profileUrl = restUrl(endpoints.graph, {QStringLiteral("v1.0"), QStringLiteral("me")}),
        .addressFields = {QStringLiteral("mail"), QStringLiteral("userPrincipalName")},
    };
}

} // namespace ostrel
