#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace ostrel::testing {

// Runs what is queued, closed widgets' deletions included.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop until `done` holds or `limit` passes; whether it held.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(limit);
    while (!done() && deadline.isActive()) {
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the event loop for `span`, stopping early once `happens` holds. For
// what must not happen (more text read after a cancel), where no event marks
// that it no longer can: the test then checks that it did not.
inline void watchFor(const std::function<bool()>& happens, std::chrono::milliseconds span)
{
    waitUntil(happens, span);
}

} // namespace ostrel::testing
