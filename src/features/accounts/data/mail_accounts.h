#pragma once

#include "core/async/clock.h"
#include "core/net/token_function.h"
#include "core/storage/secret_vault.h"
#include "features/accounts/data/google_auth.h"
#include "features/accounts/data/mail_service_endpoints.h"
#include "features/accounts/data/microsoft_auth.h"
#include "features/mail/domain/mail_provider.h"

#include <QHash>

#include <memory>

namespace ostrel {

// The one place that knows how to reach an account's server: builds the
// provider for an account and hands its API fresh OAuth access tokens made
// from the refresh token stored as "mail_oauth_" + account id. Access tokens
// are cached in memory only, for all providers of the run.
class MailAccountsService {
public:
    MailAccountsService(SecretVault& vault, const Clock& clock, MailServiceEndpoints endpoints = {});

    // "microsoft" builds a Graph provider, anything else a Gmail one. Nothing
    // is contacted while building.
    std::unique_ptr<MailProvider> providerFor(const QString& accountId, const QString& providerType);

    // The cached access token while it has more than 60 seconds left,
    // otherwise a new one from the provider's token endpoint.
    QCoro::Task<QString> freshAccessToken(QString accountId, QString providerType);

private:
    TokenFunction tokenFunction(const QString& accountId, const QString& providerType);

    SecretVault& m_vault;
    const Clock& m_clock;
    MailServiceEndpoints m_endpoints;
    GoogleAuth m_googleAuth;
    MicrosoftAuth m_microsoftAuth;
    QHash<QString, GoogleTokens> m_tokens;
};

} // namespace ostrel
