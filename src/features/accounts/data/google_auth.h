#pragma once

#include "features/accounts/data/refresh_token_grant.h"

namespace ostrel {

// Fresh access tokens for Gmail accounts from Google's OAuth token endpoint.
class GoogleAuth : public RefreshTokenGrant {
public:
    static QUrl defaultOrigin();
    // The client id this program was built with; may be empty.
    static QString builtInClientId();

    GoogleAuth(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock, const QUrl& origin = defaultOrigin(), QString clientId = builtInClientId());
};

} // namespace ostrel
