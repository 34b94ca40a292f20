#pragma once

namespace ostrel {

// The verdict on blocking a whole sender domain.
enum class DomainBlockGuard {
    allowed,
    // A public mail service shared by many unrelated people: confirm first.
    requiresStrongWarning,
    // Must never be blocked; the screen then does nothing.
    refused,
};

} // namespace ostrel
