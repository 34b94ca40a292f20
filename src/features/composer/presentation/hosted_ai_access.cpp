#include "features/composer/presentation/hosted_ai_access.h"

namespace ostrel {

WritingAssistant::HostedAccess hostedAccessOf(std::shared_ptr<SessionController> session)
{
    return WritingAssistant::HostedAccess {
        .isSignedIn = [session] { return session->state().value().isSignedIn(); },
        .accessToken = [session] { return session->intelligenceAccessToken(); },
        .refreshAccount = [session] { return session->refreshAccount(); },
    };
}

} // namespace ostrel
