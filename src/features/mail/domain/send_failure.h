#pragma once

#include <exception>

namespace ostrel {

// Whether a failed send may still have delivered the message (the connection
// dropped after the server took it, before it confirmed), as the failure
// itself says. Such a draft is held for the user instead of being sent again.
// A failure that is not one of the product's own says nothing of the kind.
bool sendMayHaveBeenDelivered(std::exception_ptr failure);

} // namespace ostrel
