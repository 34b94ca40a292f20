#include "features/mail/domain/send_failure.h"

namespace ostrel {

bool sendMayHaveBeenDelivered(std::exception_ptr /*failure*/)
{
    // No failure kind says yet that delivery is in doubt, so every failed
    // send counts as not delivered and stays in the outbox.
    return false;
}

} // namespace ostrel
