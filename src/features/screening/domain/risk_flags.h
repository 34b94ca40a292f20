#pragma once

namespace ostrel {

// Two signs that a sender may be impersonating someone.
struct RiskFlags {
    // The sender's domain mixes ASCII letters with non-ASCII characters
    // (a homograph such as a Cyrillic "а" inside a Latin name).
    bool mixedScripts = false;
    // The display name carries an e-mail address other than the real one.
    bool nameAddressMismatch = false;

    bool operator==(const RiskFlags&) const = default;
};

} // namespace ostrel
