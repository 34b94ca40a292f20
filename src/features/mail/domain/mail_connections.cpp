#include "features/mail/domain/mail_connections.h"

#include "core/errors/google_auth_exception.h"

namespace ostrel {

QCoro::Task<ConnectedAccount> MailConnections::signIn(QString providerType, SignInRequest*)
{
    throw GoogleAuthException(QStringLiteral("Signing in to %1 accounts is not possible here.").arg(providerType));
    co_return {};
}

} // namespace ostrel
