#pragma once

#include "features/ai/presentation/writing_assistant.h"
#include "features/platform/presentation/session_controller.h"

#include <memory>

namespace ostrel {

// The compose window's AI help signs in to the hosted service through the
// platform session.
WritingAssistant::HostedAccess hostedAccessOf(std::shared_ptr<SessionController> session);

} // namespace ostrel
