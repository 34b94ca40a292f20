#pragma once

#include "features/platform/data/platform_api.h"
#include "features/platform/presentation/session_controller.h"
#include "features/screening/domain/sender_rule_publisher.h"

#include <memory>

namespace ostrel {

// Shares the user's accept and block decisions with the platform service
// while the session is signed in.
class PlatformSenderRules final : public SenderRulePublisher {
public:
    PlatformSenderRules(std::shared_ptr<PlatformApi> api, std::shared_ptr<SessionController> session)
        : m_api(std::move(api))
        , m_session(std::move(session))
    {
    }

    bool isSignedIn() const override { return m_session->state().value().isSignedIn(); }
    QCoro::Task<void> pushSenderRules(QList<SenderRuleUpload> rules) override
    {
        return m_api->pushSenderRules(std::move(rules));
    }

private:
    std::shared_ptr<PlatformApi> m_api;
    std::shared_ptr<SessionController> m_session;
};

} // namespace ostrel
