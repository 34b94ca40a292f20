#include "features/platform/presentation/session_controller.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/errors/api_exception.h"
#include "core/storage/secret_keys.h"

namespace ostrel {

SessionController::SessionController(std::shared_ptr<PlatformApi> api, std::shared_ptr<SecretVault> secrets,
                                     std::shared_ptr<const Clock> clock)
    : m_api(std::move(api))
    , m_secrets(std::move(secrets))
    , m_clock(std::move(clock))
{
}

SessionController::~SessionController()
{
    m_scope.dispose();
}

QCoro::Task<void> SessionController::start()
{
    if (m_started) {
        co_return;
    }
    // A failure is tried again by the next start of the program.
    // A local: g++ 12 mishandles temporaries inside a co_await operand.
    std::function<QCoro::Task<Session>()> make = [this] { return sessionFromStoredToken(); };
    co_await settle(std::move(make));
}

QCoro::Task<void> SessionController::settle(std::function<QCoro::Task<Session>()> make)
{
    m_started = true;
    m_state.publish(SessionState::loading());
    std::exception_ptr failure;
    try {
        const auto session = co_await m_scope.within(make());
        m_state.publish(SessionState::ready(session));
    } catch (...) {
        rethrowIfDisposed();
        failure = std::current_exception();
    }
    if (failure) {
        m_state.publish(SessionState::failed(failure));
    }
}

QCoro::Task<Session> SessionController::sessionFromStoredToken()
{
    const auto token = co_await m_secrets->read(secret_keys::platformToken);
    if (!token) {
        co_return Session::signedOut();
    }
    m_api->setToken(*token);
    try {
        const auto account = co_await m_api->me();
        co_return Session::signedInAs(account);
    } catch (const ApiException&) {
        // The service no longer accepts the token: signed out for good.
    }
    m_api->setToken(std::nullopt);
    co_await m_secrets->remove(secret_keys::platformToken);
    co_return Session::signedOut();
}

QCoro::Task<void> SessionController::signIn(QString deviceName, QString email, QString password)
{
    std::function<QCoro::Task<Session>()> make = [this, deviceName, email, password] {
        return sessionFromLogin(deviceName, email, password);
    };
    co_await settle(std::move(make));
}

QCoro::Task<Session> SessionController::sessionFromLogin(QString deviceName, QString email, QString password)
{
    const auto login = co_await m_scope.within(m_api->login(email, password, deviceName));
    co_await m_scope.within(m_secrets->write(secret_keys::platformToken, login.token));
    const auto account = co_await m_scope.within(m_api->me());
    co_return Session::signedInAs(account);
}

QCoro::Task<void> SessionController::signOut()
{
    co_await m_scope.within(m_secrets->remove(secret_keys::platformToken));
    m_api->setToken(std::nullopt);
    m_aiToken.reset();
    m_started = true;
    m_state.publish(SessionState::ready(Session::signedOut()));
}

QCoro::Task<void> SessionController::refreshAccount()
{
    if (!m_state.value().isSignedIn()) {
        co_return;
    }
    const auto account = co_await m_scope.within(m_api->me());
    m_state.publish(SessionState::ready(Session::signedInAs(account)));
}

QCoro::Task<QString> SessionController::intelligenceAccessToken()
{
    if (m_aiToken && !m_aiToken->isExpired(m_clock->now())) {
        co_return m_aiToken->token;
    }
    const auto fresh = co_await m_scope.within(m_api->intelligenceToken());
    m_aiToken = fresh;
    co_return fresh.token;
}

} // namespace ostrel
