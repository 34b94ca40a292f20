#pragma once

#include "core/async/timer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// Runs a full sync every 300 seconds. A tick that comes while the previous
// timed run is still going is dropped, not queued.
class SyncScheduler {
public:
    using OnTick = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::seconds kPeriod{300};

    // Created stopped; the first form runs on Qt timers.
    explicit SyncScheduler(OnTick onTick);
    SyncScheduler(OnTick onTick, std::shared_ptr<TimerFactory> timers);
    ~SyncScheduler();

    SyncScheduler(const SyncScheduler&) = delete;
    SyncScheduler& operator=(const SyncScheduler&) = delete;

    // (Re)starts the period from now; the first tick comes one period later.
    void start();
    // Cancels the timer; a run already in progress goes on to its end.
    void stop();

    bool isActive() const { return m_timer != nullptr; }
    bool isRunning() const { return m_state->running; }

private:
    // Shared with a run in progress, which may outlive the scheduler.
    struct State {
        OnTick onTick;
        bool running = false;
    };

    static QCoro::Task<void> fire(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<Timer> m_timer;
};

} // namespace ostrel
