/*
 * Pins how an account's settings text, a single JSON object, is edited: a call takes the whole
 * text and returns a new one in which unrelated keys keep their value and place. The expectations
 * compare exact strings, so key order counts as well. Text that is not an object throws, while odd
 * values inside a valid object are tolerated.
 */
#include "core/errors/database_exception.h"
#include "features/mail/data/store/account_settings_codec.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace account_settings;

const QDateTime kNine(QDate(2026, 3, 1), QTime(9, 0));

TEST(AccountSettingsCodec, SignatureIsSetAsGivenAndRemovedWhenBlank)
{
    const auto withOthers = QStringLiteral(R"({"zoom":2,"signatureHtml":"old","a":null})");
    const auto set = withSignature(withOthers, QStringLiteral(" <i>new</i> "));
    // Spaces around a signature that is not blank are kept, and the new value stays in the old
    // one's place.
    EXPECT_EQ(set, QStringLiteral(R"({"zoom":2,"signatureHtml":" <i>new</i> ","a":null})"));
    EXPECT_EQ(signature(set), QStringLiteral(" <i>new</i> "));

    EXPECT_EQ(withSignature(withOthers, QStringLiteral(" \t\n")), QStringLiteral(R"({"zoom":2,"a":null})"));
    EXPECT_EQ(withSignature(withOthers, std::nullopt), QStringLiteral(R"({"zoom":2,"a":null})"));
    EXPECT_EQ(withSignature(QStringLiteral("{}"), QStringLiteral("x")), QStringLiteral(R"({"signatureHtml":"x"})"));
    // A signature of another JSON type reads as none instead of throwing.
    EXPECT_EQ(signature(QStringLiteral(R"({"signatureHtml":7})")), std::nullopt);
}

TEST(AccountSettingsCodec, SnoozesKeepTheirFirstOrderAndOtherKeys)
{
    auto settings = QStringLiteral(R"({"theme":"dark"})");
    settings = withSnooze(settings, QStringLiteral("b"), kNine.addSecs(3600));
    settings = withSnooze(settings, QStringLiteral("a"), kNine);
    // Snoozing b again replaces its time but leaves it ahead of a.
    settings = withSnooze(settings, QStringLiteral("b"), kNine.addMSecs(1));
    EXPECT_EQ(settings, QStringLiteral(R"({"theme":"dark","_snoozes":{"b":"2026-03-01T09:00:00.001",)"
                                       R"("a":"2026-03-01T09:00:00.000"}})"));
    // A time equal to now is already due: a at 09:00:00.000 is, b one millisecond later is not.
    EXPECT_EQ(dueSnoozes(settings, kNine), QStringList{QStringLiteral("a")});
    // The result follows stored order, not time, so b comes first although a fell due earlier.
    EXPECT_EQ(dueSnoozes(settings, kNine.addMSecs(1)), QStringList({"b", "a"}));

    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("b")),
              QStringLiteral(R"({"theme":"dark","_snoozes":{"a":"2026-03-01T09:00:00.000"}})"));
    // An unknown key gives the same text back, but settings with no snoozes at all give nullopt.
    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("never")), settings);
    EXPECT_EQ(withoutSnooze(QStringLiteral(R"({"theme":"dark"})"), QStringLiteral("a")), std::nullopt);
}

TEST(AccountSettingsCodec, OddSnoozeValuesAreSkippedButKept)
{
    // Neither the unreadable date nor the number is ever due, yet both are written back when z is
    // removed. The time of z is read although it has no milliseconds.
    const auto settings = QStringLiteral(R"({"_snoozes":{"x":"later","y":5,"z":"2026-03-01T08:00:00"}})");
    EXPECT_EQ(dueSnoozes(settings, kNine), QStringList{QStringLiteral("z")});
    EXPECT_EQ(withoutSnooze(settings, QStringLiteral("z")), QStringLiteral(R"({"_snoozes":{"x":"later","y":5}})"));
    // A snooze entry that is not an object is replaced by a new one.
    EXPECT_EQ(withSnooze(QStringLiteral(R"({"_snoozes":[1]})"), QStringLiteral("a"), kNine),
              QStringLiteral(R"({"_snoozes":{"a":"2026-03-01T09:00:00.000"}})"));
    EXPECT_TRUE(dueSnoozes(QStringLiteral(R"({"_snoozes":"x"})"), kNine).isEmpty());
}

TEST(AccountSettingsCodec, TextThatIsNotAnObjectIsAnError)
{
    for (const auto* json : {"", "[]", "{", "\"text\""}) {
        EXPECT_THROW(signature(QString::fromUtf8(json)), DatabaseException) << json;
        EXPECT_THROW(withSnooze(QString::fromUtf8(json), QStringLiteral("a"), kNine), DatabaseException) << json;
    }
}

} // namespace
} // namespace ostrel
