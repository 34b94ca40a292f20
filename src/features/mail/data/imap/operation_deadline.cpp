#include "features/mail/data/imap/operation_deadline.h"

#include <algorithm>

namespace ostrel {

OperationDeadline::OperationDeadline(std::chrono::milliseconds limit)
    : m_limit(limit)
    , m_end(Clock::now() + limit)
{
}

bool OperationDeadline::passed() const
{
    return Clock::now() >= m_end;
}

std::chrono::seconds OperationDeadline::nextWait(std::chrono::seconds waitLimit) const
{
    const auto left = std::chrono::ceil<std::chrono::seconds>(m_end - Clock::now());
    return std::clamp(left, std::chrono::seconds(1), std::max(waitLimit, std::chrono::seconds(1)));
}

} // namespace ostrel
