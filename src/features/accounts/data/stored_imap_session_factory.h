#pragma once

#include "core/storage/secret_vault.h"
#include "features/mail/data/imap/imap_session_factory.h"
#include "features/mail/data/imap/mail_connection_settings.h"

#include <optional>

namespace ostrel {

// Sessions for IMAP accounts whose settings are in the secure key store
// ("imap_config_" + account id). Raises GoogleAuthException when an account
// has none stored. `vault` must outlive the factory.
class StoredImapSessionFactory final : public ImapSessionFactory {
public:
    // Certificates are checked against the system's trust store plus
    // `extraCaFile` when given (a private CA, as in tests); sessions run their
    // blocking calls on `workers`.
    explicit StoredImapSessionFactory(std::shared_ptr<SecretVault> vault, std::optional<QString> extraCaFile = std::nullopt,
                                      std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout,
                                      std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>());

    QCoro::Task<std::unique_ptr<ImapSession>> createSession(QString accountId) override;

private:
    std::shared_ptr<SecretVault> m_vault;
    MailConnectionSettings m_settings;
};

} // namespace ostrel
