#pragma once

namespace ostrel {

// What happens to mail from one sender: shown, hidden, or held for review.
enum class SenderDecision { accept, block, screen };

} // namespace ostrel
