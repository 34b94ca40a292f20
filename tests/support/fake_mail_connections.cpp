#include "support/fake_mail_connections.h"

#include "core/errors/google_auth_exception.h"
#include "core/errors/mail_server_exception.h"
#include "features/mail/domain/sign_in_request.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace ostrel::testing {
namespace {

[[noreturn]] void throwUnreachable()
{
    throw std::runtime_error("no mail server is reachable here");
}

} // namespace

std::unique_ptr<MailProvider> FakeMailConnections::providerFor(const QString& accountId, const QString& providerType)
{
    if (!m_server) {
        throwUnreachable();
    }
    m_server->providerTypesAsked.append(providerType);
    return std::make_unique<FakeMailProvider>(m_server, accountId);
}

QCoro::Task<ConnectedAccount> FakeMailConnections::connectImap(ImapConfig config)
{
    if (!m_server) {
        throwUnreachable();
    }
    if (config.password == QStringLiteral("wrong")) {
        throw MailServerException(QStringLiteral("LOGIN failed: authentication failed"));
    }
    co_return ConnectedAccount{.email = config.email, .providerType = QStringLiteral("imap_smtp")};
}

QCoro::Task<ConnectedAccount> FakeMailConnections::signIn(QString providerType, SignInRequest* request)
{
    if (!signInsWaitForCancel) {
        co_return co_await MailConnections::signIn(std::move(providerType), request);
    }
    signInStarted = true;
    co_await qCoro(request, &SignInRequest::cancelled);
    throw GoogleAuthException(QStringLiteral("Sign-in was cancelled."));
}

} // namespace ostrel::testing
