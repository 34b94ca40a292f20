#pragma once

#include "features/mail/domain/connected_account.h"
#include "features/mail/domain/imap_config.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/sign_in_request.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ostrel {

// How the engine reaches an account's server: a fresh provider for every
// piece of server work, and the connection of a new IMAP account.
class MailConnections {
public:
    virtual ~MailConnections() = default;

    // "microsoft" builds a Graph provider, "imap_smtp" an IMAP/SMTP one, and
    // anything else a Gmail one. Nothing is contacted while building.
    virtual std::unique_ptr<MailProvider> providerFor(const QString& accountId, const QString& providerType) = 0;

    // Proves the settings by logging in and selecting INBOX, then stores them.
    virtual QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) = 0;

    // Signs in to a "gmail" or "microsoft" account in the browser and
    // stores its refresh token. Connections that cannot sign in refuse.
    virtual QCoro::Task<ConnectedAccount> signIn(QString providerType, SignInRequest* request);
};

} // namespace ostrel
