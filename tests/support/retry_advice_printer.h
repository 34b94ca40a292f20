#pragma once

#include "core/errors/retry_advice.h"

#include <ostream>

namespace ostrel {

// Readable failure messages for RetryAdvice in GoogleTest assertions.
inline void PrintTo(const RetryAdvice& advice, std::ostream* out)
{
    *out << "{transient " << advice.transient << ", mayHaveBeenDelivered " << advice.mayHaveBeenDelivered << '}';
}

} // namespace ostrel
