#pragma once

#include <exception>

namespace ostrel {

// Whether a failed send may still have delivered the message (the connection
// dropped after the server took it, before it confirmed), as the failure
// itself says. Such a draft is held for the user instead of being sent again.
// A failure that is not one of the product's own says nothing of the kind.
bool sendMayHaveBeenDelivered(std::exception_ptr failure);

// Whether the failure is a refusal that trying again will not change (an SMTP
// 5xx reply, an HTTP 4xx other than 408 and 429, an attachment that cannot be
// read), as the failure itself says. Anything else may pass.
bool sendWasRefused(std::exception_ptr failure);

} // namespace ostrel
