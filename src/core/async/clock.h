#pragma once

#include <QDateTime>

#include <chrono>

namespace ostrel {

// The local clock, behind a seam so that timed logic is tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Microseconds since the Unix epoch; finer than QDateTime, used for ids.
    virtual qint64 microsecondsSinceEpoch() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 microsecondsSinceEpoch() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

} // namespace ostrel
