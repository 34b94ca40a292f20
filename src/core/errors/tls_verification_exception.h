#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// A peer's certificate was refused; nothing was sent to it.
class TlsVerificationException : public PrefixedException {
public:
    explicit TlsVerificationException(QString message)
        : PrefixedException(QStringLiteral("TlsVerificationException"), std::move(message))
    {
    }
};

} // namespace ostrel
