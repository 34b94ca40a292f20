#include "core/async/task_scope.h"

namespace ostrel {

TaskScope::TaskScope() = default;

TaskScope::~TaskScope()
{
    dispose();
}

Timer& TaskScope::makeTimer(TimerFactory& factory)
{
    m_timers.push_back(factory.create());
    return *m_timers.back();
}

void TaskScope::dispose()
{
    *m_live = false;
    for (const auto& timer : m_timers) {
        timer->stop();
    }
    m_context.reset();
}

} // namespace ostrel
