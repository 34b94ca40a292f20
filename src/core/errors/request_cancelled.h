#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// The reader stopped a streamed request through its abort handle. Not a
// failure to show: the user asked for it.
class RequestCancelled : public OstrelException {
public:
    RequestCancelled()
        : OstrelException(QStringLiteral("The request was cancelled."))
    {
    }
};

} // namespace ostrel
