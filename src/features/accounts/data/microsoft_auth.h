#pragma once

#include "features/accounts/data/refresh_token_grant.h"

namespace ostrel {

// Fresh access tokens for Microsoft mailboxes from the identity platform's
// token endpoint of the "common" tenant (work, school and personal accounts).
class MicrosoftAuth : public RefreshTokenGrant {
public:
    // What a Microsoft account grants: mail, sending, and staying signed in.
    static inline const QString kScope = QStringLiteral("offline_access User.Read Mail.ReadWrite Mail.Send");

    static QUrl defaultOrigin();
    // The client id this program was built with; may be empty.
    static QString builtInClientId();

    MicrosoftAuth(std::shared_ptr<HttpClient> http, std::shared_ptr<const Clock> clock, const QUrl& origin = defaultOrigin(),
                           QString clientId = builtInClientId());
};

} // namespace ostrel
