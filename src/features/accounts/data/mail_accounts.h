#pragma once

#include "core/async/clock.h"
#include "core/async/worker_pool.h"
#include "core/net/http_client.h"
#include "core/net/token_function.h"
#include "core/storage/secret_vault.h"
#include "features/accounts/data/authorization_code_flow.h"
#include "features/accounts/data/google_auth.h"
#include "features/accounts/data/imap_connector.h"
#include "features/accounts/data/loopback_redirect_listener.h"
#include "features/accounts/data/mail_service_endpoints.h"
#include "features/accounts/data/microsoft_auth.h"
#include "features/accounts/data/stored_imap_session_factory.h"
#include "features/mail/domain/account_backup.h"
#include "features/mail/domain/mail_connections.h"

#include <QHash>

#include <memory>

namespace ostrel {

// The one place that knows how to reach an account's server: builds the
// provider for an account, hands OAuth providers fresh access tokens made
// from the refresh token stored as "mail_oauth_" + account id (cached in
// memory only, for all providers of the run), gives IMAP providers sessions
// from the settings stored as "imap_config_" + account id, and connects new
// IMAP accounts. Every HTTP request goes through the one shared client and
// every IMAP or SMTP conversation runs on the one shared worker pool. Made
// with std::make_shared: its providers hold on to it.
class MailAccountsService final : public MailConnections,
                                  public std::enable_shared_from_this<MailAccountsService> {
public:
    struct Dependencies {
        std::shared_ptr<SecretVault> vault;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<HttpClient> http;
        std::shared_ptr<WorkerPool> workers;
        MailServiceEndpoints endpoints;
        // TLS peers are checked against the system's trust store, plus this
        // file when given (a private CA, as in tests).
        std::optional<QString> extraCaFile;
        std::chrono::milliseconds signInTimeLimit = LoopbackRedirectListener::kDefaultTimeLimit;
        // Told when a provider replaced an account's refresh token, so the
        // vault's copy follows; absent: nobody is told.
        std::shared_ptr<AccountBackup> backup;
    };

    explicit MailAccountsService(Dependencies dependencies);

    std::unique_ptr<MailProvider> providerFor(const QString& accountId, const QString& providerType) override;
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override;
    // The refresh token goes to "mail_oauth_" + the address, the first
    // access token into the cache.
    QCoro::Task<ConnectedAccount> signIn(QString providerType, SignInRequest* request) override;
    // The cached access token while it has more than 60 seconds left,
    // otherwise a new one from the provider's token endpoint.
    QCoro::Task<QString> freshAccessToken(QString accountId, QString providerType);

private:
    TokenFunction tokenFunction(const QString& accountId, const QString& providerType);

    std::shared_ptr<SecretVault> m_vault;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<HttpClient> m_http;
    MailServiceEndpoints m_endpoints;
    GoogleAuth m_googleAuth;
    MicrosoftAuth m_microsoftAuth;
    std::shared_ptr<StoredImapSessionFactory> m_imapSessions;
    ImapConnector m_imapConnector;
    AuthorizationCodeFlow m_signIn;
    std::shared_ptr<AccountBackup> m_backup;
    QHash<QString, GoogleTokens> m_tokens;
};

} // namespace ostrel
