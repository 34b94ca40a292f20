#pragma once

#include "features/platform/domain/account_overview.h"

#include <exception>
#include <optional>

namespace ostrel {

// The platform sign-in as the screens read it.
struct Session {
    std::optional<AccountOverview> account;
    bool signedIn = false;

    static Session signedOut() { return {}; }
    static Session signedInAs(AccountOverview account) { return Session{.account = std::move(account), .signedIn = true}; }

    bool operator==(const Session&) const = default;
};

// The session as it is being worked out: loading, a session, or the failure
// of the last start or sign-in (an ApiException carries the service's words).
struct SessionState {
    enum class Phase { loading, ready, failed };

    Phase phase = Phase::loading;
    Session session;
    std::exception_ptr error;

    static SessionState loading() { return {}; }
    static SessionState ready(Session session) { return {.phase = Phase::ready, .session = std::move(session)}; }
    static SessionState failed(std::exception_ptr error) { return {.phase = Phase::failed, .error = std::move(error)}; }

    bool isSignedIn() const { return phase == Phase::ready && session.signedIn; }
};

} // namespace ostrel
