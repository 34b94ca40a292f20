#pragma once

#include "features/mail/domain/mail_connections.h"
#include "support/fake_mail_provider.h"

#include <memory>

namespace ostrel::testing {

// The fake MailConnections. Over a fake server it hands out providers of the
// accounts' mailboxes there and connects IMAP accounts, refusing settings
// with the password "wrong". Made without a server, no server is reachable:
// every provider lookup and IMAP connection fails, so fetches fail, changes
// wait in the queue and sends go to the outbox.
// Browser sign-ins are refused, or with `signInsWaitForCancel` last until the
// user cancels them (`signInStarted` tells that one began).
class FakeMailConnections final : public MailConnections {
public:
    FakeMailConnections() = default;
    explicit FakeMailConnections(std::shared_ptr<FakeMailServer> server)
        : m_server(std::move(server))
    {
    }

    bool signInsWaitForCancel = false;
    bool signInStarted = false;

    std::unique_ptr<MailProvider> providerFor(const QString& accountId, const QString& providerType) override;
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override;
    QCoro::Task<ConnectedAccount> signIn(QString providerType, SignInRequest* request) override;

private:
    std::shared_ptr<FakeMailServer> m_server;
};

} // namespace ostrel::testing
