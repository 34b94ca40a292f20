#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A restore whose phrase is no valid phrase, finds no vault, or does not
// match the vault's key-check value.
class VaultPhraseMismatch : public OstrelException {
public:
    VaultPhraseMismatch()
        : OstrelException(QStringLiteral("That phrase doesn't match this account's vault."))
    {
    }
};

} // namespace ostrel
