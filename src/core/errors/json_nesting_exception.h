#pragma once

#include "core/errors/json_type_exception.h"

namespace ostrel {

// A server answer nested deeper than this program reads (kMaxJsonDepth):
// refused before any of it is built.
class JsonNestingException : public JsonTypeException {
public:
    using JsonTypeException::JsonTypeException;
};

} // namespace ostrel
