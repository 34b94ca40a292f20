#include "features/accounts/data/stored_imap_session_factory.h"

#include "core/errors/google_auth_exception.h"
#include "core/storage/secret_keys.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/mail/data/imap/libetpan_imap_session.h"

namespace ostrel {

StoredImapSessionFactory::StoredImapSessionFactory(std::shared_ptr<SecretVault> vault, std::optional<QString> extraCaFile,
                                                   std::chrono::seconds timeout, std::shared_ptr<WorkerPool> workers)
    : m_vault(std::move(vault))
    , m_settings{std::make_shared<const TlsPeerVerifier>(std::move(extraCaFile)), timeout, std::move(workers)}
{
}

QCoro::Task<std::unique_ptr<ImapSession>> StoredImapSessionFactory::createSession(QString accountId)
{
    // Arguments are made before the co_await: g++ 12 mishandles temporaries inside its operand.
    auto read = m_vault->read(secret_keys::imapConfig(accountId));
    const auto stored = co_await std::move(read);
    if (!stored) {
        throw GoogleAuthException(
            QStringLiteral("No stored IMAP settings for %1. Reconnect the account.").arg(accountId));
    }
    co_return std::make_unique<LibetpanImapSession>(imapConfigFromJson(*stored), m_settings);
}

} // namespace ostrel
