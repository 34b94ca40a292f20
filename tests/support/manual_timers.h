#pragma once

#include "core/async/timer.h"

#include <chrono>
#include <memory>
#include <vector>

namespace ostrel::testing {

// Timers that fire only when the test advances time by hand, in the order
// they fall due. Share it as the TimerFactory of the object under test.
class ManualTimers final : public TimerFactory {
public:
    ManualTimers();
    ~ManualTimers() override;

    std::unique_ptr<Timer> create() override;

    // Moves time forward, firing every timer that falls due on the way (a
    // periodic timer as often as its period fits).
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds elapsed() const;
    int activeCount() const;

    struct Schedule;

private:
    std::shared_ptr<Schedule> m_schedule;
};

} // namespace ostrel::testing
