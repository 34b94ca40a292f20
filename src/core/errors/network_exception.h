#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// No HTTP response arrived at all: refused connection, DNS, TLS, cancelled.
// The message is the HTTP stack's own description of the failure.
class NetworkException : public PrefixedException {
public:
    explicit NetworkException(QString message)
        : PrefixedException(QStringLiteral("NetworkException"), std::move(message))
    {
    }
};

} // namespace ostrel
