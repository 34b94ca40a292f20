#include "features/mail/presentation/screen_logic/snooze_times.h"

namespace ostrel {

namespace {

constexpr int kLaterTodaySeconds = 3 * 60 * 60;
constexpr int kPickerDays = 365;
const QTime kMorning(8, 0);

} // namespace

QDateTime snoozeMorningOf(const QDate& day)
{
    return QDateTime(day, kMorning, Qt::LocalTime);
}

SnoozeTimes snoozeTimesFrom(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    SnoozeTimes times;
    times.laterToday = local.addSecs(kLaterTodaySeconds);
    // The next calendar day: adding 24 hours of elapsed time late on a
    // 23-hour day (the spring daylight-saving change) would skip a day.
    times.tomorrowMorning = snoozeMorningOf(today.addDays(1));
    // The coming Monday, a full week ahead on a Monday (Monday is 1).
    times.nextWeek = snoozeMorningOf(today.addDays(8 - today.dayOfWeek()));
    times.firstDay = today;
    times.lastDay = today.addDays(kPickerDays);
    times.preselectedDay = today.addDays(1);
    return times;
}

} // namespace ostrel
