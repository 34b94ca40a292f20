// Day labels count local calendar days. These suites run under several time
// zones (see CMakeLists.txt); the daylight-saving cases bite in the zone
// whose change they straddle and must hold everywhere.

#include "features/mail/domain/day_sections.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A QDateTime built from a date and a time alone is in the local zone, so the same case stands for
// a different instant in each zone the suite runs under.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

struct LabelCase {
    const char* name;
    std::optional<QDateTime> date;
    QDateTime now;
    QString expected;
};

// GoogleTest finds this overload through the namespace of LabelCase and prints the case name in
// place of the raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.name;
}

class LocalTimeDayLabel : public ::testing::TestWithParam<LabelCase> { };

TEST_P(LocalTimeDayLabel, NamesTheCalendarDay)
{
    const auto& c = GetParam();
    EXPECT_EQ(dayLabel(c.date, c.now), c.expected);
}

// Labels follow calendar dates, not elapsed hours: 23:59 to 00:01 is two minutes and still
// Yesterday, while euSpringTwoDays spans less than 48 hours and must not be. Yesterday also wins
// over the change of year: Dec 31 is Yesterday on Jan 1, but gets its date with the year on Jan 2.
// A future day is shown by its date. The case names become test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTimeDayLabel,
    ::testing::Values(
        LabelCase{"undated", std::nullopt, local(2026, 3, 4, 12), "Earlier"},
        LabelCase{"midnightToday", local(2026, 3, 4, 0, 0), local(2026, 3, 4, 0, 1), "Today"},
        LabelCase{"lateToday", local(2026, 3, 4, 23, 59), local(2026, 3, 4, 0, 1), "Today"},
        LabelCase{"lastMinuteYesterday", local(2026, 3, 3, 23, 59), local(2026, 3, 4, 0, 1), "Yesterday"},
        LabelCase{"earlyYesterday", local(2026, 3, 3, 0, 0), local(2026, 3, 4, 23, 59), "Yesterday"},
        LabelCase{"twoDaysAgo", local(2026, 3, 4, 9), local(2026, 3, 6, 9), "Mar 4"},
        LabelCase{"tomorrow", local(2026, 3, 5, 9), local(2026, 3, 4, 9), "Mar 5"},
        LabelCase{"lastYear", local(2025, 12, 31, 18), local(2026, 1, 2, 9), "Dec 31, 2025"},
        LabelCase{"yesterdayAcrossNewYear", local(2025, 12, 31, 18), local(2026, 1, 1, 9), "Yesterday"},
        LabelCase{"leapDay", local(2028, 2, 29, 8), local(2028, 3, 2, 8), "Feb 29"},
        // Europe: summer time starts 2026-03-29, ends 2026-10-25.
        LabelCase{"euSpringYesterday", local(2026, 3, 29, 10), local(2026, 3, 30, 9), "Yesterday"},
        LabelCase{"euSpringTwoDays", local(2026, 3, 28, 10), local(2026, 3, 30, 9), "Mar 28"},
        LabelCase{"euSpringToday", local(2026, 3, 29, 0, 30), local(2026, 3, 29, 23, 30), "Today"},
        LabelCase{"euAutumnYesterday", local(2026, 10, 24, 23), local(2026, 10, 25, 23), "Yesterday"},
        LabelCase{"euAutumnTwoDays", local(2026, 10, 24, 1), local(2026, 10, 26, 0, 30), "Oct 24"},
        // United States: daylight time starts 2026-03-08, ends 2026-11-01.
        LabelCase{"usSpringYesterday", local(2026, 3, 8, 10), local(2026, 3, 9, 9), "Yesterday"},
        LabelCase{"usSpringTwoDays", local(2026, 3, 7, 10), local(2026, 3, 9, 9), "Mar 7"},
        LabelCase{"usAutumnYesterday", local(2026, 10, 31, 23), local(2026, 11, 1, 23), "Yesterday"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalTimeDayLabelZones, LabelsByTheLocalDayOfAnInstantGivenInUtc)
{
    const auto now = local(2026, 6, 15, 12);
    const auto startOfToday = local(2026, 6, 15, 0, 0);
    // One second earlier is 14 June, so two instants a second apart need different labels.
    const auto lastSecondOfYesterday = startOfToday.addSecs(-1);

    // East of Greenwich the UTC date is still the day before: at UTC+2 this instant reads 14 June
    // 22:00. Taking the date without converting to local time first would give Yesterday.
    EXPECT_EQ(dayLabel(startOfToday.toUTC(), now), QStringLiteral("Today"));
    // Here both arguments are in UTC, so the reference time must be converted as well.
    EXPECT_EQ(dayLabel(lastSecondOfYesterday.toUTC(), now.toUTC()), QStringLiteral("Yesterday"));
}

} // namespace
} // namespace ostrel
