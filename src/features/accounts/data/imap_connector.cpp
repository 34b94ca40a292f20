#include "features/accounts/data/imap_connector.h"

#include "core/async/finish_then_close.h"
#include "core/storage/secret_keys.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <memory>

namespace ostrel {

ImapConnector::ImapConnector(std::shared_ptr<SecretVault> vault, std::optional<QString> extraCaFile, std::chrono::seconds timeout,
                             std::shared_ptr<WorkerPool> workers)
    : m_vault(std::move(vault))
    , m_settings{std::make_shared<const TlsPeerVerifier>(std::move(extraCaFile)), timeout, std::move(workers)}
{
}

QCoro::Task<ConnectedAccount> ImapConnector::connectImap(ImapConfig config)
{
    auto session = std::make_unique<LibetpanImapSession>(config, m_settings);
    auto select = session->selectInbox();
    co_await finishThenClose(std::move(session), std::move(select));
    auto store = m_vault->write(secret_keys::imapConfig(config.email), imapConfigToJson(config));
    co_await std::move(store);
    co_return ConnectedAccount{config.email, provider_types::imapSmtp};
}

} // namespace ostrel
