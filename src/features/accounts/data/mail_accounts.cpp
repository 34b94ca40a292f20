#include "features/accounts/data/mail_accounts.h"

#include "core/errors/google_auth_exception.h"
#include "core/async/start_detached.h"
#include "core/storage/secret_keys.h"
#include "features/accounts/data/sign_in_clients.h"
#include "features/mail/data/gmail/gmail_provider.h"
#include "features/mail/data/graph/graph_provider.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/domain/mail_vocabulary.h"

namespace ostrel {

MailAccountsService::MailAccountsService(Dependencies dependencies)
    : m_vault(std::move(dependencies.vault))
    , m_clock(std::move(dependencies.clock))
    , m_http(std::move(dependencies.http))
    , m_endpoints(std::move(dependencies.endpoints))
    , m_googleAuth(m_http, m_clock, m_endpoints.googleAuth)
    , m_microsoftAuth(m_http, m_clock, m_endpoints.microsoftAuth)
    , m_imapSessions(std::make_shared<StoredImapSessionFactory>(
          m_vault, dependencies.extraCaFile, MailConnectionSettings::kDefaultTimeout, dependencies.workers))
    , m_imapConnector(m_vault, dependencies.extraCaFile, MailConnectionSettings::kDefaultTimeout, dependencies.workers)
    , m_signIn(m_http, m_clock, dependencies.signInTimeLimit)
    , m_backup(std::move(dependencies.backup))
{
}

QCoro::Task<ConnectedAccount> MailAccountsService::signIn(QString providerType, SignInRequest* request)
{
    const bool microsoft = providerType == provider_types::microsoft;
    auto signingIn = m_signIn.signIn(microsoft ? microsoftSignInClient(m_endpoints) : gmailSignInClient(m_endpoints),
                                     request);
    const SignedInAccount account = co_await std::move(signingIn);
    auto write = m_vault->write(secret_keys::mailOauth(account.address), account.refreshToken);
    co_await std::move(write);
    m_tokens.insert(account.address, account.tokens);
    co_return ConnectedAccount{.email = account.address,
                               .providerType = microsoft ? provider_types::microsoft : provider_types::gmail};
}

std::unique_ptr<MailProvider> MailAccountsService::providerFor(const QString& accountId, const QString& providerType)
{
    if (providerType == provider_types::microsoft) {
        return std::make_unique<GraphProvider>(
            std::make_unique<GraphApi>(m_http, tokenFunction(accountId, providerType), m_endpoints.graph));
    }
    if (providerType == provider_types::imapSmtp) {
        return std::make_unique<ImapSmtpProvider>(accountId, m_imapSessions);
    }
    return std::make_unique<GmailProvider>(
        std::make_unique<GmailApi>(m_http, tokenFunction(accountId, providerType), m_endpoints.gmail));
}

QCoro::Task<ConnectedAccount> MailAccountsService::connectImap(ImapConfig config)
{
    return m_imapConnector.connectImap(std::move(config));
}

QCoro::Task<QString> MailAccountsService::freshAccessToken(QString accountId, QString providerType)
{
    const auto cached = m_tokens.constFind(accountId);
    if (cached != m_tokens.constEnd() && !cached->isExpired(m_clock->now())) {
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
        const QString token = cached->accessToken;
        co_return token;
    }
    // Made before the co_await: g++ 12 mishandles temporaries inside its operand.
    auto read = m_vault->read(secret_keys::mailOauth(accountId));
    const auto refreshToken = co_await std::move(read);
    if (!refreshToken) {
        throw GoogleAuthException(
            QStringLiteral("No stored credentials for %1. Reconnect the account.").arg(accountId));
    }
    // Two requests that both find no usable token both refresh; the later
    // answer stays in the cache.
    // No co_await inside ?: — GCC 12 miscompiles it.
    GoogleTokens tokens;
    if (providerType == provider_types::microsoft) {
        tokens = co_await m_microsoftAuth.refresh(*refreshToken);
    } else {
        tokens = co_await m_googleAuth.refresh(*refreshToken);
    }
    if (tokens.refreshToken && *tokens.refreshToken != *refreshToken) {
        // The provider rotated it; the old one stops working soon.
        auto write = m_vault->write(secret_keys::mailOauth(accountId), *tokens.refreshToken);
        co_await std::move(write);
        if (m_backup) {
            startDetached(nullptr, m_backup->backupAccount(accountId, providerType));
        }
    }
    m_tokens.insert(accountId, tokens);
    co_return tokens.accessToken;
}

TokenFunction MailAccountsService::tokenFunction(const QString& accountId, const QString& providerType)
{
    // Not a coroutine itself: it hands out the service's task, whose
    // arguments are copied into its frame. A provider keeps the service
    // alive for as long as it may ask for a token.
    return [self = shared_from_this(), accountId, providerType] {
        return self->freshAccessToken(accountId, providerType);
    };
}

} // namespace ostrel
