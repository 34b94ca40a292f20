#pragma once

#include "core/errors/network_exception.h"
#include "features/mail/domain/mail_connections.h"
#include "support/fake_mail_provider.h"
#include "support/manual_gate.h"

#include <QHash>
#include <QList>

#include <memory>

namespace ostrel::testing {

// The servers of every account a controller test talks to: one scripted
// mailbox per account (a FakeMailProvider that records its calls), a switch
// that makes every account unreachable, gates that hold a sync or a send
// "on the wire", and the messages that went out.
struct ScriptedServer {
    QHash<QString, std::shared_ptr<FakeMailProvider>> mailboxes;
    bool offline = false;
    ManualGate* holdSync = nullptr;
    ManualGate* holdSends = nullptr;
    // A send that reaches the server fails with this when set.
    std::exception_ptr sendFailure;
    QHash<QString, QByteArray> attachmentBytes; // "<message id>/<attachment id>"
    QList<DraftMessage> sent;
    QStringList providerTypesAsked;

    FakeMailProvider& mailbox(const QString& accountId)
    {
        auto& mailbox = mailboxes[accountId];
        if (!mailbox) {
            mailbox = std::make_shared<FakeMailProvider>();
        }
        return *mailbox;
    }
};

// What the accounts service would hand out: providers over the scripted
// server. IMAP settings with the password "wrong" are refused.
class ScriptedConnections final : public MailConnections {
public:
    explicit ScriptedConnections(std::shared_ptr<ScriptedServer> server)
        : m_server(std::move(server))
    {
    }

    std::unique_ptr<MailProvider> providerFor(const QString& accountId, const QString& providerType) override;
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override;

private:
    std::shared_ptr<ScriptedServer> m_server;
};

} // namespace ostrel::testing
