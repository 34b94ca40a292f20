#pragma once

#include <QString>

namespace ostrel {

// The 12-word phrase that unlocks the user's vault: a BIP-39 English
// mnemonic of 128 bits of entropy.
class RecoveryPhrase {
public:
    // A new phrase from the secure random source.
    static QString generate();
    // Trimmed, lower case, every run of white space one space.
    static QString normalize(const QString& text);
    // Whether the normalised text is a BIP-39 English mnemonic: known words,
    // a valid word count and a matching checksum.
    static bool isValid(const QString& text);
};

} // namespace ostrel
