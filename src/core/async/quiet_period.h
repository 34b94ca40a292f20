#pragma once

#include "core/async/task_scope.h"
#include "core/async/timer.h"

#include <chrono>
#include <functional>

namespace ostrel {

// Runs an action once changes have stopped for `quiet`, and at the latest
// `longest` after the first change it has not run for yet, so that a steady
// stream of changes (typing) still gets the action every so often. The timers
// belong to the given scope: disposing it stops them.
class QuietPeriod {
public:
    QuietPeriod(TaskScope& scope, TimerFactory& timers, std::chrono::milliseconds quiet,
        std::chrono::milliseconds longest, std::function<void()> action);

    void changed();
    // Forgets the changes so far: the action does not run for them.
    void cancel();

private:
    void run();

    Timer& m_quietTimer;
    Timer& m_longestTimer;
    std::chrono::milliseconds m_quiet;
    std::chrono::milliseconds m_longest;
    std::function<void()> m_action;
};

} // namespace ostrel
