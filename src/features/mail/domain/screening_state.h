#pragma once

#include "features/screening/domain/sender_decision.h"

#include <QString>

namespace ostrel {

// The screening state a message is stored with for a decision
// ("accepted", "blocked", "pending").
QString screeningStateFor(SenderDecision decision);

} // namespace ostrel
