/*
 * Checks the inbox screen's pure text and time helpers: dates, greeting, notices, subjects, the
 * IMAP form and the snooze choices. The helpers get the current time or hour as an argument, so no
 * test depends on the clock. Dates are built in the zone of the process, so the clock-change cases
 * meet a short day only where that zone has one on 2026-03-29, as Berlin does.
 */
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/mail/presentation/screen_logic/snooze_times.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(LocalTimeShortDate, ClockTimeTodayMonthAndDayOtherwise)
{
    const QDateTime now = local(2026, 3, 7, 18, 30);
    EXPECT_EQ(shortDate(std::nullopt, now), QString());
    EXPECT_EQ(shortDate(local(2026, 3, 7, 9, 5), now), QStringLiteral("9:05"));
    EXPECT_EQ(shortDate(local(2026, 3, 7, 0, 0), now), QStringLiteral("0:00"));
    // The calendar day decides, not the time elapsed: 23:59 is less than 19 hours before now and
    // still shows as a date.
    EXPECT_EQ(shortDate(local(2026, 3, 6, 23, 59), now), QStringLiteral("Mar 6"));
    // The year is left out, even for a date from an earlier year.
    EXPECT_EQ(shortDate(local(2024, 12, 25, 10, 0), now), QStringLiteral("Dec 25"));
    // A date written in another zone is read in local time.
    EXPECT_EQ(shortDate(local(2026, 3, 7, 14, 30).toUTC(), now), QStringLiteral("14:30"));
}

TEST(InboxTexts, GreetingNameAndPartOfDay)
{
    EXPECT_EQ(partOfDay(0), QStringLiteral("morning"));
    EXPECT_EQ(partOfDay(11), QStringLiteral("morning"));
    EXPECT_EQ(partOfDay(12), QStringLiteral("afternoon"));
    EXPECT_EQ(partOfDay(17), QStringLiteral("afternoon"));
    EXPECT_EQ(partOfDay(18), QStringLiteral("evening"));
    // Only the first word of the name is used, with surrounding blanks dropped and its first
    // letter raised.
    EXPECT_EQ(greetingName(QStringLiteral("  ann  lee "), QStringLiteral("x@y.z")), QStringLiteral("Ann"));
    EXPECT_EQ(greetingName(std::nullopt, QStringLiteral("bob.smith@example.com")), QStringLiteral("Bob.smith"));
    EXPECT_EQ(greetingName(std::nullopt, QStringLiteral("@example.com")), QStringLiteral("there"));
    // The address stands in only for a missing name. A name that is present but blank goes
    // straight to "there" and does not become "Carl".
    EXPECT_EQ(greetingName(QStringLiteral(" "), QStringLiteral("carl@example.com")), QStringLiteral("there"));
}

TEST(InboxTexts, InboxZeroNamesTheSendersInScreening)
{
    EXPECT_EQ(inboxZeroLine(0), QStringLiteral("Inbox zero."));
    EXPECT_EQ(inboxZeroLine(1), QStringLiteral("Inbox zero. 1 sender waiting in Screening."));
    EXPECT_EQ(inboxZeroLine(4), QStringLiteral("Inbox zero. 4 senders waiting in Screening."));
}

TEST(InboxTexts, NewArrivalNoticeOnlyForANewCountAboveZero)
{
    struct Case {
        int previous;
        int current;
        std::optional<QString> notice;
    };
    // A notice needs a count that differs from the previous one and is above zero. It states the
    // current count, not the difference, so 3 -> 1 still announces one message.
    const Case cases[] = {
        {0, 3, QStringLiteral("3 new messages.")}, {3, 3, std::nullopt}, {3, 1, QStringLiteral("New message.")},
        {1, 0, std::nullopt},                      {0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(newArrivalNotice(c.previous, c.current), c.notice) << c.previous << " -> " << c.current;
    }
}

TEST(InboxTexts, ImapFormBecomesSettings)
{
    // A blank address gives no settings at all, even with a host and a password filled in.
    EXPECT_EQ(imapConfigFromForm(QStringLiteral("  "), QStringLiteral("h"), {}, QStringLiteral("p")), std::nullopt);
    // The address is trimmed and lowercased, but the user name that falls back to it keeps the
    // case as typed, since a server may tell the two apart. The password is taken untouched
    // because blanks can belong to it. A blank SMTP host becomes nullopt, not an empty string.
    const auto config = imapConfigFromForm(QStringLiteral(" Ann@Example.COM "), QStringLiteral(" imap.example.com "),
                                           QStringLiteral("  "), QStringLiteral(" secret "));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->email, QStringLiteral("ann@example.com"));
    EXPECT_EQ(config->imapHost, QStringLiteral("imap.example.com"));
    EXPECT_EQ(config->imapPort, 993);
    EXPECT_EQ(config->username, QStringLiteral("Ann@Example.COM"));
    EXPECT_EQ(config->password, QStringLiteral(" secret "));
    EXPECT_EQ(config->smtpHost, std::nullopt);
    EXPECT_EQ(config->smtpPort, 465);
    EXPECT_EQ(imapConfigFromForm(QStringLiteral("a@b.c"), {}, QStringLiteral(" user "), {})->username,
              QStringLiteral("user"));
}

TEST(InboxTexts, SubjectsReadInTheOrderWrittenAndAnEmptyOneSaysSo)
{
    // Direction controls can make a name read differently from what it is: with U+202E the second
    // subject would display as "invoiceexe.pdf". Removing them shows the characters in stored
    // order. The check for an empty subject comes after the removal, so a control followed by a
    // blank also gets the placeholder.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("Lunch?"), QStringLiteral("Lunch?")},
        {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoicefdp.exe")},
        {QStringLiteral("\u2067x\u2069 \u202Ay\u202C"), QStringLiteral("x y")},
        // Marks stay: right-to-left writing needs them.
        {QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u200F!"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u200F!")},
        {QStringLiteral("\u202E "), QStringLiteral("(no subject)")},
        {std::nullopt, QStringLiteral("(no subject)")},
    };
    for (const auto& [subject, shown] : cases) {
        EXPECT_EQ(subjectText(subject), shown) << subject.value_or(QString()).toStdString();
    }
}

TEST(LocalTimeSnoozeTimes, FromNow)
{
    // Sunday 2026-03-29, 01:30 in Berlin is the morning clocks go forward.
    const auto sunday = snoozeTimesFrom(local(2026, 3, 29, 1, 30));
    // Next week means the coming Monday, which from a Sunday is also tomorrow.
    EXPECT_EQ(sunday.nextWeek, local(2026, 3, 30, 8));
    EXPECT_EQ(sunday.tomorrowMorning, local(2026, 3, 30, 8));

    const auto monday = snoozeTimesFrom(local(2026, 3, 30, 22, 0));
    // From a Monday it is the Monday seven days on, not the same day.
    EXPECT_EQ(monday.nextWeek, local(2026, 4, 6, 8));
    // Later today is three hours ahead and may pass midnight: 22:00 gives 01:00 on the 31st.
    EXPECT_EQ(monday.laterToday, local(2026, 3, 31, 1, 0));
    EXPECT_EQ(monday.tomorrowMorning, local(2026, 3, 31, 8));
    EXPECT_EQ(monday.firstDay, QDate(2026, 3, 30));
    EXPECT_EQ(monday.preselectedDay, QDate(2026, 3, 31));
    EXPECT_EQ(monday.lastDay, QDate(2027, 3, 30));
    // A picked day is 08:00 of it, even when that is already past.
    EXPECT_EQ(snoozeMorningOf(QDate(2026, 3, 30)), local(2026, 3, 30, 8));
}

// Sunday has only 23 hours there, so 23:30 plus 24 hours would be 00:30 on Monday. Stepping by
// calendar day gives Sunday.
TEST(LocalTimeSnoozeTimes, TomorrowLateOnTheShortDayIsTheNextCalendarDay)
{
    // Saturday 2026-03-28 23:30: 24 elapsed hours later is already Monday in Berlin.
    EXPECT_EQ(snoozeTimesFrom(local(2026, 3, 28, 23, 30)).tomorrowMorning, local(2026, 3, 29, 8));
}

} // namespace
} // namespace ostrel
