#pragma once

#include "core/async/clock.h"
#include "core/net/http_client.h"

#include <memory>
#include "features/accounts/data/google_tokens.h"

#include <QUrl>

#include <optional>

namespace ostrel {

// The OAuth 2.0 refresh-token grant (RFC 6749 section 6) against one token
// endpoint. Only an exact 200 with a JSON body counts; any other answer
// raises GoogleAuthException "Token exchange failed (<status>)." without the
// server's text (transient when the status is). A new refresh token in the
// answer is handed back: some providers rotate them.
class RefreshTokenGrant {
public:
    // `clientSecret` is sent only when not empty.
    RefreshTokenGrant(std::shared_ptr<HttpClient> http, QUrl endpoint, QString clientId, QString clientSecret,
                      std::optional<QString> scope, std::shared_ptr<const Clock> clock);

    QCoro::Task<GoogleTokens> refresh(QString refreshToken);

private:
    std::shared_ptr<HttpClient> m_http;
    QUrl m_endpoint;
    QString m_clientId;
    QString m_clientSecret;
    std::optional<QString> m_scope;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace ostrel
