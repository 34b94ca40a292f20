#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// The operating system's secret storage refused or could not be reached.
class SecureStoreException : public PrefixedException {
public:
    explicit SecureStoreException(QString message)
        : PrefixedException(QStringLiteral("SecureStoreException"), std::move(message))
    {
    }
};

} // namespace ostrel
