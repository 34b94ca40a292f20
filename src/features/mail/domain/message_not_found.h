#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// The server does not know a message it listed a moment ago: it was deleted
// (or replaced, as a draft is at every save) before it could be fetched. The
// text is the server's own failure, so a reader opening the message sees it.
class MessageNotFound : public OstrelException {
public:
    explicit MessageNotFound(QString serverFailure)
        : OstrelException(std::move(serverFailure))
    {
    }
};

} // namespace ostrel
