#pragma once

#include <QDate>
#include <QDateTime>

namespace ostrel {

// The snooze dialog's choices, from the local time `now`.
struct SnoozeTimes {
    QDateTime laterToday;
    QDateTime tomorrowMorning;
    QDateTime nextWeek;
    // The date picker's range and preselected day.
    QDate firstDay;
    QDate lastDay;
    QDate preselectedDay;
};

SnoozeTimes snoozeTimesFrom(const QDateTime& now);

// 08:00 local time on `day`.
QDateTime snoozeMorningOf(const QDate& day);

} // namespace ostrel
