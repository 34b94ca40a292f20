/*
 * Pins down the JSON text that holds a draft's extra fields, both as encodeDraftExtras writes it
 * and as decodeDraftExtras reads it back onto a draft. The decoding tests pass columnsOnly() as
 * the base, so whatever the result holds beyond that draft came from the text. Exact strings fix
 * the written form, round trips tie the two functions together, and a table of odd inputs
 * separates values that fall back to defaults from text that is refused with a DatabaseException.
 */
#include "core/errors/database_exception.h"
#include "core/json/iso_date_time.h"
#include "features/mail/data/store/draft_extras_codec.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// None of these fields has a key in the encoded text, so decoding must take them from the base
// draft. The fields left unset here stand for a draft without extras.
LocalDraft columnsOnly()
{
    return LocalDraft{.id = QStringLiteral("d-1"),
                      .accountId = QStringLiteral("ann@example.com"),
                      .subject = QStringLiteral("Plans"),
                      .body = QStringLiteral("Hi"),
                      .inReplyTo = QStringLiteral("r-7"),
                      .updatedAt = QDateTime(QDate(2026, 3, 2), QTime(8, 0))};
}

// Sets each encoded field to something other than its default, so a key lost in writing or reading
// makes the round trip fail.
LocalDraft fullDraft()
{
    auto draft = columnsOnly();
    draft.to = {QStringLiteral("dana@example.com")};
    draft.cc = {QStringLiteral("eve@example.com"), QStringLiteral("fay@example.com")};
    draft.bcc = {QStringLiteral("gus@example.com")};
    draft.status = draft_statuses::outbox;
    draft.kind = DraftKind::replyAll;
    draft.threadRemoteId = QStringLiteral("thread-7");
    draft.rfcInReplyTo = QStringLiteral("<7@example.com>");
    draft.rfcReferences = {QStringLiteral("<6@example.com>"), QStringLiteral("<7@example.com>")};
    draft.includeSignature = false;
    // The quotes inside the path force the encoder to escape them.
    draft.attachmentPaths = {QStringLiteral("/home/ann/plan \"v2\".pdf")};
    draft.forwardOf = QStringLiteral("remote-3");
    draft.sendAfter = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250));
    return draft;
}

TEST(DraftExtrasCodec, WritesEveryKeyInItsFixedOrder)
{
    // The comparison is by text, so key order and spacing count. The last six characters of the
    // ISO text, an offset such as +01:00, replace %1, which keeps the expectation independent of
    // the machine's time zone.
    EXPECT_EQ(encodeDraftExtras(fullDraft()),
              QStringLiteral(R"({"to":["dana@example.com"],"cc":["eve@example.com","fay@example.com"],)"
                             R"("bcc":["gus@example.com"],"sendAfter":"2026-03-01T09:30:15.250%1","status":"outbox",)"
                             R"("kind":"replyAll","threadRemoteId":"thread-7","rfcInReplyTo":"<7@example.com>",)"
                             R"("rfcReferences":["<6@example.com>","<7@example.com>"],"includeSignature":false,)"
                             R"("attachmentPaths":["/home/ann/plan \"v2\".pdf"],"forwardOf":"remote-3"})")
                  .arg(toIsoLocalTextWithOffset(*fullDraft().sendAfter).right(6)));
}

TEST(DraftExtrasCodec, LeavesSendAfterOutAndWritesNullsWhenAbsent)
{
    EXPECT_EQ(encodeDraftExtras(columnsOnly()),
              QStringLiteral(R"({"to":[],"cc":[],"bcc":[],"status":"draft","kind":"fresh","threadRemoteId":null,)"
                             R"("rfcInReplyTo":null,"rfcReferences":[],"includeSignature":true,"attachmentPaths":[],)"
                             R"("forwardOf":null})"));
}

TEST(DraftExtrasCodec, RoundTripsAndKeepsTheColumnFields)
{
    // The encoded draft has the same column values as the base, and the text carries none of them.
    EXPECT_EQ(decodeDraftExtras(columnsOnly(), encodeDraftExtras(fullDraft())), fullDraft());
    EXPECT_EQ(decodeDraftExtras(columnsOnly(), encodeDraftExtras(columnsOnly())), columnsOnly());
}

TEST(DraftExtrasCodec, SendAfterInTheRepeatedHourKeepsItsMoment)
{
    // 02:30 on 25 October 2026 happens twice where clocks go back that night
    // (Berlin); the draft must wait for the second one.
    auto draft = columnsOnly();
    // Built from UTC because 02:30 local time would be ambiguous: in Berlin 00:30 UTC is the first
    // 02:30 and 01:30 UTC the second.
    draft.sendAfter = QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC).toLocalTime();
    const auto decoded = decodeDraftExtras(columnsOnly(), encodeDraftExtras(draft));
    ASSERT_TRUE(decoded.sendAfter.has_value());
    // Both 02:30s show the same clock time but lie 3600 seconds apart, so the epoch seconds tell
    // them apart.
    EXPECT_EQ(decoded.sendAfter->toSecsSinceEpoch(), draft.sendAfter->toSecsSinceEpoch());
}

struct ReadCase {
    // Becomes the test's name suffix, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    const char* json;
    // Applied to columnsOnly() to give the expected draft; an empty function means the text
    // changes nothing.
    std::function<void(LocalDraft&)> expectedChange;
};

class DraftExtrasRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DraftExtrasRead, FillsMissingOrOddValuesWithDefaults)
{
    auto expected = columnsOnly();
    GetParam().expectedChange(expected);
    EXPECT_EQ(decodeDraftExtras(columnsOnly(), QString::fromUtf8(GetParam().json)), expected);
}

// One odd value does not spoil the others: with kind "sideways" the kind stays at its default
// while status still becomes outbox. A numeric sendAfter is ignored, not read as epoch seconds,
// and 15.250123 seconds keeps only its 250 milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, DraftExtrasRead,
    ::testing::Values(
        ReadCase{"Empty", "{}", [](LocalDraft&) {}},
        ReadCase{"NullArrays", R"({"to":null,"cc":null,"rfcReferences":null,"attachmentPaths":null})",
                 [](LocalDraft&) {}},
        ReadCase{"NonTextElementsSkipped", R"({"to":["a@example.com",3,null]})",
                 [](LocalDraft& d) { d.to = {QStringLiteral("a@example.com")}; }},
        ReadCase{"UnparsableSendAfter", R"({"sendAfter":"soon"})", [](LocalDraft&) {}},
        ReadCase{"NumericSendAfter", R"({"sendAfter":1700000000})", [](LocalDraft&) {}},
        ReadCase{"SendAfterWithMicroseconds", R"({"sendAfter":"2026-03-01T09:30:15.250123"})",
                 [](LocalDraft& d) { d.sendAfter = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250)); }},
        ReadCase{"UnknownKind", R"({"kind":"sideways","status":"outbox"})",
                 [](LocalDraft& d) { d.status = draft_statuses::outbox; }},
        ReadCase{"KindForward", R"({"kind":"forward"})", [](LocalDraft& d) { d.kind = DraftKind::forward; }},
        ReadCase{"SignatureOff", R"({"includeSignature":false})",
                 [](LocalDraft& d) { d.includeSignature = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DraftExtrasCodec, TextThatIsNotAnObjectIsAnError)
{
    // The last: a damaged or tampered file nested far deeper than any draft.
    const QString deep = QStringLiteral("{\"to\":").repeated(80000) + QString(u'}').repeated(80000);
    for (const QString& json : {u""_qs, u"[]"_qs, u"{\"to\":"_qs, u"null"_qs, deep}) {
        // The nested text is 560000 characters long, so only its start goes into a failure
        // message.
        EXPECT_THROW(decodeDraftExtras(columnsOnly(), json), DatabaseException) << json.left(20).toStdString();
    }
}

} // namespace
} // namespace ostrel
