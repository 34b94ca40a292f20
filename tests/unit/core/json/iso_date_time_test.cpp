/*
 * Checks the writing and reading of ISO date texts in the system's local time. Two writers make
 * the text, with and without an offset, and parseIsoLocalText reads both forms back. Expected
 * values go through local time as well, so the tests hold in whatever zone they run; one block
 * with fixed offsets runs only in Berlin's.
 */
#include "core/json/iso_date_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(IsoDateTime, WritesLocalTextWithMillisecondsAlways)
{
    EXPECT_EQ(toIsoLocalText(QDateTime(QDate(2026, 1, 7), QTime(14, 3, 0, 45))), QStringLiteral("2026-01-07T14:03:00.045"));
    EXPECT_EQ(toIsoLocalText(QDateTime(QDate(2026, 1, 7), QTime(14, 3))), QStringLiteral("2026-01-07T14:03:00.000"));
    // A UTC value is turned into local time before it is written, so the text may show another
    // hour or day than the value does.
    const auto utc = QDateTime(QDate(2026, 1, 7), QTime(14, 3), Qt::UTC);
    EXPECT_EQ(toIsoLocalText(utc), utc.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

TEST(LocalTimeIsoText, WritesTheOffsetThatNamesTheMoment)
{
    // Berlin's clocks go back at 03:00 CEST on 25 October 2026, so 02:30
    // happens twice there; elsewhere these are plain moments an hour apart.
    const auto firstPass = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);
    // In Berlin 00:30 UTC is 02:30 at +02:00 and 01:30 UTC is 02:30 at +01:00.
    const auto secondPass = firstPass.addSecs(3600);
    for (const auto& moment : {firstPass, secondPass, QDateTime(QDate(2026, 1, 7), QTime(14, 3, 0, 45), Qt::UTC)}) {
        const auto text = toIsoLocalTextWithOffset(moment);
        EXPECT_TRUE(text.startsWith(toIsoLocalText(moment))) << text.toStdString();
        // Without the offset both passes would have the same text, and one of them would be read
        // back an hour off.
        EXPECT_EQ(parseIsoLocalText(text), moment.toLocalTime()) << text.toStdString();
    }
    if (QTimeZone::systemTimeZoneId() == "Europe/Berlin") {
        EXPECT_EQ(toIsoLocalTextWithOffset(firstPass), QStringLiteral("2026-10-25T02:30:00.000+02:00"));
        EXPECT_EQ(toIsoLocalTextWithOffset(secondPass), QStringLiteral("2026-10-25T02:30:00.000+01:00"));
    }
}

struct ParseCase {
    const char* text;
    std::optional<QDateTime> expected;
};

class IsoDateTimeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IsoDateTimeParse, ReadsTheFormsItWritesAndRejectsOthers)
{
    EXPECT_EQ(parseIsoLocalText(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

const QDate kDay(2026, 1, 7);

// Digits past the milliseconds are cut, so .045123 reads as 45 ms. A stated offset is taken off
// first: 14:03 at +01:30 is 12:33 UTC, then made local. A missing time means midnight, while 30
// February and hour 25 are refused, not rolled over to the next valid moment.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoDateTimeParse,
    ::testing::Values(ParseCase{"2026-01-07T14:03:00.045", QDateTime(kDay, QTime(14, 3, 0, 45))},
                      ParseCase{"2026-01-07T14:03:00.045123", QDateTime(kDay, QTime(14, 3, 0, 45))},
                      ParseCase{"2026-01-07 14:03", QDateTime(kDay, QTime(14, 3))},
                      ParseCase{"2026-01-07", QDateTime(kDay, QTime(0, 0))},
                      ParseCase{"2026-01-07T14:03:00Z",
                                QDateTime(kDay, QTime(14, 3), Qt::UTC).toLocalTime()},
                      ParseCase{"2026-01-07T14:03:00+01:30",
                                QDateTime(kDay, QTime(12, 33), Qt::UTC).toLocalTime()},
                      ParseCase{"2026-02-30T10:00:00.000", std::nullopt},
                      ParseCase{"yesterday", std::nullopt}, ParseCase{"", std::nullopt},
                      ParseCase{"2026-01-07T25:00:00", std::nullopt}));

} // namespace
} // namespace ostrel
