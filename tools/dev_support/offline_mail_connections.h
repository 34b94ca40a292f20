#pragma once

#include "features/mail/domain/mail_connections.h"

#include <stdexcept>

namespace ostrel {

// Accounts whose servers cannot be reached: every provider lookup and
// connection fails, so fetches fail, changes wait in the queue and sends go
// to the outbox. For screenshots and benchmarks over a store
// that already holds the mail.
class OfflineMailConnections : public MailConnections {
public:
    std::unique_ptr<MailProvider> providerFor(const QString&, const QString&) override
    {
        throw std::runtime_error("no mail server is reachable here");
    }
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig) override
    {
        throw std::runtime_error("no mail server is reachable here");
    }
};

} // namespace ostrel
