#pragma once

#include "core/async/timer.h"

#include <QTimer>

namespace ostrel {

class QtTimer final : public Timer {
public:
    void startPeriodic(std::chrono::milliseconds period, std::function<void()> onTick) override;
    void startOnce(std::chrono::milliseconds delay, std::function<void()> onFire) override;
    void stop() override;
    bool isActive() const override;

private:
    void start(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback);

    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create() override { return std::make_unique<QtTimer>(); }
};

} // namespace ostrel
