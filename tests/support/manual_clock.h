#pragma once

#include "core/async/clock.h"

namespace ostrel::testing {

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0)))
        : m_now(std::move(now))
    {
    }

    QDateTime now() const override { return m_now; }
    qint64 microsecondsSinceEpoch() const override { return m_now.toMSecsSinceEpoch() * 1000 + m_extraMicros; }

    void set(QDateTime now)
    {
        m_now = std::move(now);
        m_extraMicros = 0;
    }
    // Moves by less than QDateTime can carry.
    void advanceMicros(qint64 micros) { m_extraMicros += micros; }

private:
    QDateTime m_now;
    qint64 m_extraMicros = 0;
};

} // namespace ostrel::testing
