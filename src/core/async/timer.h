#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// A periodic or one-shot timer on the UI event loop, behind a seam so that
// tests drive time by hand instead of sleeping.
class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the timer; a running timer is stopped first.
    virtual void startPeriodic(std::chrono::milliseconds period, std::function<void()> onTick) = 0;
    virtual void startOnce(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create() = 0;
};

} // namespace ostrel
