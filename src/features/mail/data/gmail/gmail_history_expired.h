#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// Gmail answered 404 to a history listing: it no longer keeps history from
// the requested id, so the mailbox must be read afresh.
class GmailHistoryExpired : public OstrelException {
public:
    GmailHistoryExpired()
        : OstrelException(QStringLiteral("Gmail no longer has the history from the stored position."))
    {
    }
};

} // namespace ostrel
