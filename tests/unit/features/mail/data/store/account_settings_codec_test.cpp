/*
 * Checks the functions that read and edit an account's settings, which are kept as one JSON text.
 * Each edit takes the old text and returns a new one, so the tests chain calls by passing the
 * result on and compare the exact text, key order included. Signature and snoozes share that text
 * with keys the codec does not know, and these must come through unchanged. Odd values inside a
 * valid object are tolerated, but text that is not an object raises DatabaseException.
 */
#include "core/errors/database_exception.h"
#include "core/json/iso_date_time.h"
#include "features/mail/data/store/account_settings_codec.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace account_settings;

// Local time without a zone, so the stored offset depends on the machine; withOffset supplies the
// matching one.
const QDateTime kNine(QDate(2026, 3, 1), QTime(9, 0));

// Wake times carry the zone's offset; its exact form is the date-time
// text's own concern.
std::string withOffset(const char* localText, const QDateTime& at)
{
    // Takes the last six characters, such as "+01:00". The offset comes from the given moment
    // because it can change with the date.
    return localText + toIsoLocalTextWithOffset(at).right(6).toStdString();
}

QString json(const std::string& text)
{
    return QString::fromStdString(text);
}

TEST(AccountSettingsCodec, SignatureIsSetAsGivenAndRemovedWhenBlank)
{
    // Keys on both sides of the signature, one of them null, show that replacing or removing it
    // neither moves nor drops its neighbours.
    const auto withOthers = QStringLiteral(R"({"zoom":2,"signatureHtml":"old","a":null})");
    const auto set = withSignature(withOthers, QStringLiteral(" <i>new</i> "));
    EXPECT_EQ(set, QStringLiteral(R"({"zoom":2,"signatureHtml":" <i>new</i> ","a":null})"));
    EXPECT_EQ(signature(set), QStringLiteral(" <i>new</i> "));

    // Blank text removes the key instead of storing white space, the same as passing no signature.
    // A signature with any visible text keeps its outer spaces, as above.
    EXPECT_EQ(withSignature(withOthers, QStringLiteral(" \t\n")), QStringLiteral(R"({"zoom":2,"a":null})"));
    EXPECT_EQ(withSignature(withOthers, std::nullopt), QStringLiteral(R"({"zoom":2,"a":null})"));
    EXPECT_EQ(withSignature(QStringLiteral("{}"), QStringLiteral("x")), QStringLiteral(R"({"signatureHtml":"x"})"));
    // A value of the wrong type reads as no signature, not as an error.
    EXPECT_EQ(signature(QStringLiteral(R"({"signatureHtml":7})")), std::nullopt);
}

TEST(AccountSettingsCodec, SnoozesKeepTheirFirstOrderAndOtherKeys)
{
    auto settings = QStringLiteral(R"({"theme":"dark"})");
    // "b" is added first and later given a new time. It keeps its place before "a", although its
    // entry is written last and wakes later.
    settings = withSnooze(settings, QStringLiteral("b"), kNine.addSecs(3600));
    settings = withSnooze(settings, QStringLiteral("a"), kNine);
    settings = withSnooze(settings, QStringLiteral("b"), kNine.addMSecs(1));
    EXPECT_EQ(settings, json(R"({"theme":"dark","_snoozes":{"b":")" + withOffset("2026-03-01T09:00:00.001", kNine)
                             + R"(","a":")" + withOffset("2026-03-01T09:00:00.000", kNine) + R"("}})"));
    // A snooze is due from its exact wake time on. At 09:00:00.000 that holds for "a" alone, and
    // one millisecond later for "b" too, listed in stored order and not by time.
    EXPECT_EQ(dueSnoozes(settings, kNine), QStringList{QStringLiteral("a")});
    EXPECT_EQ(dueSnoozes(settings, kNine.addMSecs(1)), QStringList({"b", "a"}));

    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("b")),
              json(R"({"theme":"dark","_snoozes":{"a":")" + withOffset("2026-03-01T09:00:00.000", kNine) + R"("}})"));
    // The two misses differ: an unknown id among existing snoozes gives back the same text, while
    // settings without any snoozes give nullopt.
    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("never")), settings);
    EXPECT_EQ(withoutSnooze(QStringLiteral(R"({"theme":"dark"})"), QStringLiteral("a")), std::nullopt);
}

TEST(AccountSettingsCodec, OddSnoozeValuesAreSkippedButKept)
{
    // Just "z" is a readable time. It has no offset and is taken as local time, one hour before
    // kNine.
    const auto settings = QStringLiteral(R"({"_snoozes":{"x":"later","y":5,"z":"2026-03-01T08:00:00"}})");
    EXPECT_EQ(dueSnoozes(settings, kNine), QStringList{QStringLiteral("z")});
    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("z")), QStringLiteral(R"({"_snoozes":{"x":"later","y":5}})"));
    // A snooze entry that is not an object is replaced by a new one.
    EXPECT_EQ(withSnooze(QStringLiteral(R"({"_snoozes":[1]})"), QStringLiteral("a"), kNine),
              json(R"({"_snoozes":{"a":")" + withOffset("2026-03-01T09:00:00.000", kNine) + R"("}})"));
    EXPECT_TRUE(dueSnoozes(QStringLiteral(R"({"_snoozes":"x"})"), kNine).isEmpty());
}

TEST(AccountSettingsCodec, SnoozeInTheRepeatedHourWakesAtTheMomentMeant)
{
    // In zones that put clocks back on 25 October 2026 (Berlin: 03:00 CEST
    // becomes 02:00 CET), 02:30 happens twice; the second time is one hour
    // after the first. Elsewhere these are simply two moments an hour apart.
    const auto firstPass = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toLocalTime();
    // In Berlin, 00:30 UTC is 02:30 CEST and 01:30 UTC is 02:30 CET, so the local text is the same
    // for both. The stored offset alone tells them apart; without it the snooze could wake an hour
    // early.
    const auto secondPass = firstPass.addSecs(3600);
    const auto settings = withSnooze(QStringLiteral("{}"), QStringLiteral("a"), secondPass);

    EXPECT_TRUE(dueSnoozes(settings, firstPass).isEmpty());
    EXPECT_TRUE(dueSnoozes(settings, secondPass.addSecs(-1)).isEmpty());
    EXPECT_EQ(dueSnoozes(settings, secondPass), QStringList{QStringLiteral("a")});
}

TEST(AccountSettingsCodec, TextThatIsNotAnObjectIsAnError)
{
    // The last: a damaged or tampered file nested far deeper than any settings.
    const QString deep = QStringLiteral("{\"a\":").repeated(80000) + QStringLiteral("1") + QStringLiteral("}").repeated(80000);
    // Wrong kinds of value, cut-off text and extreme nesting must all end in the same exception,
    // and the deep one must not exhaust the stack.
    for (const QString& json : {u""_qs, u"[]"_qs, u"{"_qs, u"\"text\""_qs, deep}) {
        EXPECT_THROW(signature(json), DatabaseException) << json.left(20).toStdString();
        // Writing has to fail as well: starting afresh from an empty object would wipe out
        // whatever the damaged text still held.
        EXPECT_THROW(withSnooze(json, QStringLiteral("a"), kNine), DatabaseException) << json.left(20).toStdString();
    }
}

} // namespace
} // namespace ostrel
