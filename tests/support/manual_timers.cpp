#include "support/manual_timers.h"

#include <algorithm>

namespace ostrel::testing {

class ManualTimer;

struct ManualTimers::Schedule {
    std::chrono::milliseconds now{0};
    std::vector<ManualTimer*> timers;
};

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<ManualTimers::Schedule> schedule)
        : m_schedule(std::move(schedule))
    {
        m_schedule->timers.push_back(this);
    }

    ~ManualTimer() override { std::erase(m_schedule->timers, this); }

    void startPeriodic(std::chrono::milliseconds period, std::function<void()> onTick) override
    {
        start(period, true, std::move(onTick));
    }

    void startOnce(std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        start(delay, false, std::move(onFire));
    }

    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    std::chrono::milliseconds due() const { return m_due; }

    // Called when due; the callback may stop or even destroy this timer, so
    // nothing of it is touched afterwards.
    void fire()
    {
        if (m_periodic) {
            m_due += m_interval;
        } else {
            m_active = false;
        }
        auto callback = m_callback;
        callback();
    }

private:
    void start(std::chrono::milliseconds interval, bool periodic, std::function<void()> callback)
    {
        m_interval = std::max(interval, std::chrono::milliseconds(1));
        m_periodic = periodic;
        m_callback = std::move(callback);
        m_due = m_schedule->now + interval;
        m_active = true;
    }

    std::shared_ptr<ManualTimers::Schedule> m_schedule;
    std::function<void()> m_callback;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    bool m_periodic = false;
    bool m_active = false;
};

ManualTimers::ManualTimers()
    : m_schedule(std::make_shared<Schedule>())
{
}

ManualTimers::~ManualTimers() = default;

std::unique_ptr<Timer> ManualTimers::create()
{
    return std::make_unique<ManualTimer>(m_schedule);
}

void ManualTimers::advance(std::chrono::milliseconds by)
{
    const auto target = m_schedule->now + by;
    for (;;) {
        ManualTimer* next = nullptr;
        for (auto* timer : m_schedule->timers) {
            if (timer->isActive() && timer->due() <= target && (next == nullptr || timer->due() < next->due())) {
                next = timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        m_schedule->now = next->due();
        next->fire();
    }
    m_schedule->now = target;
}

std::chrono::milliseconds ManualTimers::elapsed() const
{
    return m_schedule->now;
}

int ManualTimers::activeCount() const
{
    return static_cast<int>(std::count_if(m_schedule->timers.begin(), m_schedule->timers.end(),
                                          [](const ManualTimer* timer) { return timer->isActive(); }));
}

} // namespace ostrel::testing
