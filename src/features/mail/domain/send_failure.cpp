#include "features/mail/domain/send_failure.h"

#include "core/errors/ostrel_exception.h"

namespace ostrel {

bool sendMayHaveBeenDelivered(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OstrelException& error) {
        return error.mayHaveBeenDelivered();
    } catch (...) {
        return false;
    }
}

bool sendWasRefused(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OstrelException& error) {
        const auto advice = error.retryAdvice();
        return !advice.transient && !advice.mayHaveBeenDelivered;
    } catch (...) {
        return false;
    }
}

} // namespace ostrel
