#pragma once

#include <exception>
#include <functional>

namespace ostrel {

// Whether a failed send may still have delivered the message (the connection
// dropped after the server took the data, before it confirmed). Such a draft
// is held for the user instead of being sent again.
bool sendMayHaveBeenDelivered(std::exception_ptr failure);

// The question above, as the outbox asks it; tests put their own answer in.
using DeliveryDoubt = std::function<bool(std::exception_ptr)>;

} // namespace ostrel
