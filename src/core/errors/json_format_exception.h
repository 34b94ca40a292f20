#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// JSON that does not have the shape a record needs: not JSON at all, not an
// object, or a required member missing or of the wrong type.
class JsonFormatException : public PrefixedException {
public:
    explicit JsonFormatException(QString message)
        : PrefixedException(QStringLiteral("JsonFormatException"), std::move(message))
    {
    }
};

} // namespace ostrel
