#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// A server answer that is not the JSON it must be: not an object, or a
// required field missing or of another JSON type.
class JsonTypeException : public PrefixedException {
public:
    explicit JsonTypeException(QString message)
        : PrefixedException(QStringLiteral("JsonTypeException"), std::move(message))
    {
    }
};

} // namespace ostrel
