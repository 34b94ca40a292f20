#pragma once

namespace ostrel {

// What a failure tells a caller about trying the same thing again.
struct RetryAdvice {
    // Trying again later may work: the network, a time limit, a busy or
    // unavailable server. Otherwise only a change (credentials, settings, the
    // request itself) helps.
    bool transient = false;
    // A send failed after the message was handed over and before any answer
    // said what became of it: it may have been delivered, so sending it again
    // may deliver it twice.
    bool mayHaveBeenDelivered = false;

    bool operator==(const RetryAdvice&) const = default;
};

} // namespace ostrel
