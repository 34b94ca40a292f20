#pragma once

#include "core/storage/secret_vault.h"
#include "features/mail/data/imap/mail_connection_settings.h"
#include "features/mail/domain/connected_account.h"
#include "features/mail/domain/imap_config.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrel {

// Connects a new IMAP account: logs in and selects INBOX once to prove the
// settings, then keeps them in the secure key store under the address.
// SMTP is not tried here; a wrong SMTP setting shows at the first send.
// `vault` must outlive the connector.
class ImapConnector {
public:
    explicit ImapConnector(std::shared_ptr<SecretVault> vault, std::optional<QString> extraCaFile = std::nullopt,
                           std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout,
                           std::shared_ptr<WorkerPool> workers = std::make_shared<WorkerPool>());

    // Raises the connection or login failure unchanged and stores nothing then.
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config);

private:
    std::shared_ptr<SecretVault> m_vault;
    MailConnectionSettings m_settings;
};

} // namespace ostrel
