#include "features/accounts/data/imap_connector.h"

#include "core/storage/secret_keys.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <exception>

namespace ostrel {

ImapConnector::ImapConnector(SecretVault& vault, std::optional<QString> extraCaFile, std::chrono::seconds timeout,
                             std::shared_ptr<WorkerPool> workers)
    : m_vault(vault)
    , m_settings{std::make_shared<const TlsPeerVerifier>(std::move(extraCaFile)), timeout, std::move(workers)}
{
}

QCoro::Task<ConnectedAccount> ImapConnector::connectImap(ImapConfig config)
{
    LibetpanImapSession session(config, m_settings);
    std::exception_ptr failure;
    try {
        co_await session.selectInbox();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await session.close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    auto store = m_vault.write(secret_keys::imapConfig(config.email), imapConfigToJson(config));
    co_await std::move(store);
    co_return ConnectedAccount{config.email, provider_types::imapSmtp};
}

} // namespace ostrel
