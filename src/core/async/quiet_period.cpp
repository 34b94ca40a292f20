#include "core/async/quiet_period.h"

namespace ostrel {

QuietPeriod::QuietPeriod(TaskScope& scope, TimerFactory& timers, std::chrono::milliseconds quiet,
    std::chrono::milliseconds longest, std::function<void()> action)
    : m_quietTimer(scope.makeTimer(timers))
    , m_longestTimer(scope.makeTimer(timers))
    , m_quiet(quiet)
    , m_longest(longest)
    , m_action(std::move(action))
{
}

void QuietPeriod::changed()
{
    m_quietTimer.startOnce(m_quiet, [this] { run(); });
    if (!m_longestTimer.isActive()) {
        m_longestTimer.startOnce(m_longest, [this] { run(); });
    }
}

void QuietPeriod::cancel()
{
    m_quietTimer.stop();
    m_longestTimer.stop();
}

void QuietPeriod::run()
{
    cancel();
    m_action();
}

} // namespace ostrel
