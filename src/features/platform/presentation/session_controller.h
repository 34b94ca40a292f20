#pragma once

#include "core/async/clock.h"
#include "core/async/observable_value.h"
#include "core/async/task_scope.h"
#include "core/storage/secret_vault.h"
#include "features/platform/data/platform_api.h"
#include "features/platform/domain/intelligence_token.h"
#include "features/platform/presentation/session.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// Owns the platform sign-in: starts from the token kept in the secure store,
// signs in and out, re-reads the account overview and hands out the hosted
// AI service's short-lived access token (cached in memory only).
class SessionController {
public:
    SessionController(std::shared_ptr<PlatformApi> api, std::shared_ptr<SecretVault> secrets,
                      std::shared_ptr<const Clock> clock);
    ~SessionController();

    SessionController(const SessionController&) = delete;
    SessionController& operator=(const SessionController&) = delete;

    const ObservableValue<SessionState>& state() const { return m_state; }

    // Works out the first state once, when something first watches the
    // session; later calls return at once. A token the service rejects is
    // removed; a start that cannot reach the service keeps it and fails.
    QCoro::Task<void> start();
    // The outcome is the new state; failures end in the failed state.
    QCoro::Task<void> signIn(QString deviceName, QString email, QString password);
    // Forgets the token here; the service is not asked.
    QCoro::Task<void> signOut();
    // Re-reads the account while signed in; failures reach the caller and
    // leave the state as it was.
    QCoro::Task<void> refreshAccount();
    // The cached access token while it has more than 30 seconds left, else
    // a new one from the service.
    QCoro::Task<QString> intelligenceAccessToken();

private:
    QCoro::Task<Session> sessionFromStoredToken();
    QCoro::Task<Session> sessionFromLogin(QString deviceName, QString email, QString password);
    // Publishes loading, then the session `make` gives, or its failure.
    QCoro::Task<void> settle(std::function<QCoro::Task<Session>()> make);

    std::shared_ptr<PlatformApi> m_api;
    std::shared_ptr<SecretVault> m_secrets;
    std::shared_ptr<const Clock> m_clock;
    ObservableValue<SessionState> m_state;
    std::optional<IntelligenceToken> m_aiToken;
    bool m_started = false;
    TaskScope m_scope;
};

} // namespace ostrel
