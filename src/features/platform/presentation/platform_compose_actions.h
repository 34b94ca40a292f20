#pragma once

#include "features/platform/data/platform_api.h"
#include "features/platform/domain/compose_action_library.h"
#include "features/platform/presentation/session_controller.h"

#include <memory>

namespace ostrel {

// The user's writing actions on the platform service, while signed in.
class PlatformComposeActions final : public ComposeActionLibrary {
public:
    PlatformComposeActions(std::shared_ptr<PlatformApi> api, std::shared_ptr<SessionController> session);

    bool isSignedIn() const override;
    QCoro::Task<QList<ComposeActionSpec>> composeActions() override;
    QCoro::Task<ComposeActionSpec> createComposeAction(QString name, QString instruction) override;

private:
    std::shared_ptr<PlatformApi> m_api;
    std::shared_ptr<SessionController> m_session;
};

} // namespace ostrel
