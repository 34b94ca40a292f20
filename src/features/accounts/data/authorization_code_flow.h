#pragma once

#include "core/async/clock.h"
#include "core/net/http_client.h"
#include "features/accounts/data/google_tokens.h"
#include "features/mail/domain/sign_in_request.h"

#include <QUrl>

#include <chrono>
#include <memory>

namespace ostrel {

// One provider's side of the sign-in: where to authorize and exchange the
// code, with which client and scope, and where the account's address is read.
struct OAuthClient {
    QUrl authorizeUrl;
    QUrl tokenUrl;
    QString clientId;
    // Desktop clients of some providers have one; it is no secret there, but
    // it still comes from the build settings, never from the source.
    QString clientSecret;
    QString scope;
    // Sent with the authorization request after the standard parameters.
    QList<QPair<QString, QString>> authorizeExtras;
    // The token request repeats the scope (the Microsoft identity platform).
    bool scopeInTokenRequest = false;
    QUrl profileUrl;
    // The profile's fields that may hold the address, the first present wins.
    QStringList addressFields;
};

struct SignedInAccount {
    QString address;
    QString refreshToken;
    GoogleTokens tokens;
};

// The OAuth 2.0 authorization code grant for native apps (RFC 8252) with
// PKCE S256 (RFC 7636): the provider's page opens in the system browser, the
// redirect comes back to a one-shot listener on 127.0.0.1, its state is
// checked, and the code is exchanged for tokens. The code, the tokens and
// the verifier never appear in an error text.
class AuthorizationCodeFlow {
public:
    AuthorizationCodeFlow(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock,
                          std::chrono::milliseconds listenerTimeLimit = std::chrono::minutes(5));

    QCoro::Task<SignedInAccount> signIn(OAuthClient client, SignInRequest* request);

private:
    QCoro::Task<SignedInAccount> finish(const OAuthClient& client, QString code, QString redirectUri, QString verifier);

    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<const Clock> m_clock;
    std::chrono::milliseconds m_listenerTimeLimit;
};

} // namespace ostrel
