/*
 * Pins the JSON text of a sync cursor: a flat object whose members keep their order and hold an
 * integer, a string or null. One cursor goes to text and back, then the ends of the qint64 range
 * are read, and last come texts that the decoder must refuse with a DatabaseException.
 */
#include "core/errors/database_exception.h"
#include "features/mail/data/store/sync_cursor_codec.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SyncCursorCodec, KeepsKeyOrderAndValueKinds)
{
    // alpha stands last on purpose: a codec that sorted its keys would move it to the front and
    // fail the text comparison.
    const SyncCursorData cursor({{QStringLiteral("uidValidity"), qint64(1700000000)},
                                 {QStringLiteral("highestUid"), qint64(-1)},
                                 {QStringLiteral("deltaLink"), QStringLiteral("https://x/?a=1&b=\"2\"")},
                                 {QStringLiteral("alpha"), std::monostate{}}});
    const auto json = encodeSyncCursor(cursor);
    EXPECT_EQ(json, QStringLiteral(R"({"uidValidity":1700000000,"highestUid":-1,)"
                                   R"("deltaLink":"https://x/?a=1&b=\"2\"","alpha":null})"));
    EXPECT_EQ(decodeSyncCursor(json), cursor);
    EXPECT_EQ(encodeSyncCursor(SyncCursorData()), QStringLiteral("{}"));
    EXPECT_TRUE(decodeSyncCursor(QStringLiteral("{}")).isEmpty());
}

TEST(SyncCursorCodec, ReadsTheLargestIntegers)
{
    // 9223372036854775807 has no exact double, so integers must not pass through floating point on
    // their way in.
    const auto cursor = decodeSyncCursor(QStringLiteral(R"({"max":9223372036854775807,"min":-9223372036854775808})"));
    EXPECT_EQ(cursor.integer(QStringLiteral("max")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(cursor.integer(QStringLiteral("min")), std::numeric_limits<qint64>::min());
}

TEST(SyncCursorCodec, OtherTextOrValuesAreAnError)
{
    // The last: a damaged or tampered file nested far deeper than any cursor.
    const auto deep = QStringLiteral("{\"a\":").repeated(80000) + u'1' + QString(u'}').repeated(80000);
    // 9223372036854775808 is one more than qint64 can hold and must be refused, not wrapped or
    // rounded.
    for (const QString& json : {u""_qs, u"[]"_qs, u"\"x\""_qs, uR"({"a":true})"_qs, uR"({"a":1.5})"_qs,
                                uR"({"a":[1]})"_qs, uR"({"a":{}})"_qs, uR"({"a":9223372036854775808})"_qs, deep}) {
        // The deep text has 480,001 characters (80,000 × 5 + 1 + 80,000), so a failure prints just
        // the first 20.
        EXPECT_THROW(decodeSyncCursor(json), DatabaseException) << json.left(20).toStdString();
    }
}

} // namespace
} // namespace ostrel
