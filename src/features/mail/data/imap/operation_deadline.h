#pragma once

#include <chrono>

namespace ostrel {

// When one whole IMAP or SMTP operation must be over, whatever the server
// does. libetpan bounds each wait for the server on its own (20 s), so a
// server that sends a byte now and then, or continuation lines without end,
// would otherwise hold a worker thread for ever. Starts when it is made.
class OperationDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit OperationDeadline(std::chrono::milliseconds limit);

    std::chrono::milliseconds limit() const { return m_limit; }
    bool passed() const;
    // How long the next wait for the server may take: `waitLimit`, or what is
    // left of the operation when that is less. In whole seconds, at least
    // one, since libetpan counts its time limits in seconds.
    std::chrono::seconds nextWait(std::chrono::seconds waitLimit) const;

private:
    std::chrono::milliseconds m_limit;
    Clock::time_point m_end;
};

} // namespace ostrel
