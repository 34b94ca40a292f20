#include "features/mail/domain/sync_scheduler.h"

#include "core/async/qt_timer.h"

namespace ostrel {

SyncScheduler::SyncScheduler(OnTick onTick)
    : SyncScheduler(std::move(onTick), std::make_shared<QtTimerFactory>())
{
}

SyncScheduler::SyncScheduler(OnTick onTick, std::shared_ptr<TimerFactory> timers)
    : m_state(std::make_shared<State>(State{.onTick = std::move(onTick)}))
    , m_timers(std::move(timers))
{
}

SyncScheduler::~SyncScheduler()
{
    stop();
}

void SyncScheduler::start()
{
    stop();
    m_timer = m_timers->create();
    // The task is not kept: a started coroutine runs to its end on its own.
    m_timer->startPeriodic(kPeriod, [state = m_state] { fire(state); });
}

void SyncScheduler::stop()
{
    if (m_timer) {
        m_timer->stop();
        m_timer.reset();
    }
}

QCoro::Task<void> SyncScheduler::fire(std::shared_ptr<State> state)
{
    if (state->running) {
        co_return;
    }
    state->running = true;
    try {
        co_await state->onTick();
    } catch (...) {
        // A failed run is reported by whoever ran it; the timer goes on.
    }
    state->running = false;
}

} // namespace ostrel
