#pragma once

#include <QString>

namespace ostrel {

// What happens to mail from one sender: shown, hidden, or held for review.
enum class SenderDecision { accept, block, screen };

// The screening state a message is stored with for a decision
// ("accepted", "blocked", "pending").
QString screeningStateFor(SenderDecision decision);

} // namespace ostrel
