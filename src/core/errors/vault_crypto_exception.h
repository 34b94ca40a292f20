#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

class VaultCryptoException : public PrefixedException {
public:
    explicit VaultCryptoException(QString message)
        : PrefixedException(QStringLiteral("VaultCryptoException"), std::move(message))
    {
    }
};

} // namespace ostrel
