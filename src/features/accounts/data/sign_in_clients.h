#pragma once

#include "features/accounts/data/authorization_code_flow.h"
#include "features/accounts/data/mail_service_endpoints.h"

namespace ostrel {

// Sign-in to Gmail: full mail access, offline, consent asked so that a
// refresh token always comes back; the address from the Gmail profile.
OAuthClient gmailSignInClient(const MailServiceEndpoints& endpoints);

// Sign-in to Microsoft 365 and personal Microsoft accounts ("common"
// tenant); the address from Graph's /me.
OAuthClient microsoftSignInClient(const MailServiceEndpoints& endpoints);

} // namespace ostrel
