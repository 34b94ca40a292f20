#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// Graph answered 410 Gone to a delta request: the delta link is no longer
// accepted and the folder must be read from scratch.
class GraphDeltaExpired : public OstrelException {
public:
    GraphDeltaExpired()
        : OstrelException(QStringLiteral("Microsoft Graph no longer accepts the stored delta link."))
    {
    }
};

} // namespace ostrel
