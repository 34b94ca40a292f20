#include "core/async/qt_timer.h"

namespace ostrel {

void QtTimer::startPeriodic(std::chrono::milliseconds period, std::function<void()> onTick)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    start(period, false, std::move(onTick));
}

void QtTimer::startOnce(std::chrono::milliseconds delay, std::function<void()> onFire)
{
    // A one-shot timer stands for a moment that is due (a queued send): a
    // coarse timer may fire up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    start(delay, true, std::move(onFire));
}

void QtTimer::stop()
{
    m_timer.stop();
    QObject::disconnect(m_connection);
}

bool QtTimer::isActive() const
{
    return m_timer.isActive();
}

void QtTimer::start(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback)
{
    stop();
    m_timer.setSingleShot(singleShot);
    m_timer.setInterval(interval);
    m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(callback));
    m_timer.start();
}

} // namespace ostrel
