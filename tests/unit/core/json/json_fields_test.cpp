/*
 * Checks how JSON text is read: integer fields with a fallback, a depth count over the raw text,
 * and parse functions that refuse text nested too deeply. The depth and parse tests share nested()
 * to build their input, some of it just at kMaxJsonDepth and some far past it.
 */
#include "core/errors/json_nesting_exception.h"
#include "core/json/json_depth.h"
#include "core/json/json_document.h"
#include "core/json/json_fields.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <ostream>

namespace ostrel {
namespace {

struct IntegerCase {
    std::string name;
    QByteArray json;
    qint64 expected;
};

class IntegerField : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerField, ReadsOnlyExactIntegralNumbers)
{
    const auto object = QJsonDocument::fromJson(GetParam().json).object();

    // The fallback is -1, so a refused value shows up as that; the negative case reads -3, which
    // cannot be mistaken for it.
    EXPECT_EQ(integerField(object, QStringLiteral("size"), -1), GetParam().expected);
}

// 9007199254740992 is 2^53, up to which a double holds every integer exactly. 1e17 is integral and
// fits a qint64, yet it gives the fallback because it lies past that range. 9223372036854775808 is
// one more than the largest qint64, so converting it would overflow.
INSTANTIATE_TEST_SUITE_P(
    Values, IntegerField,
    ::testing::Values(IntegerCase{"integer", R"({"size":4096})", 4096},
                      IntegerCase{"negative", R"({"size":-3})", -3},
                      IntegerCase{"largestExact", R"({"size":9007199254740992})", 9007199254740992},
                      IntegerCase{"fraction", R"({"size":12.5})", -1},
                      IntegerCase{"text", R"({"size":"12"})", -1},
                      IntegerCase{"missing", R"({})", -1},
                      IntegerCase{"pastTheIntegerRange", R"({"size":1e300})", -1},
                      IntegerCase{"belowTheIntegerRange", R"({"size":-1e300})", -1},
                      IntegerCase{"twoToTheSixtyThird", R"({"size":9223372036854775808})", -1},
                      IntegerCase{"pastExactDoubles", R"({"size":1e17})", -1}),
    [](const auto& info) { return info.param.name; });

// Wraps the inner text in that many lists: nested(2) is [[1]]. The inner text has to be valid JSON
// itself if the result is to parse.
QByteArray nested(int levels, const QByteArray& inside = "1")
{
    return QByteArray("[").repeated(levels) + inside + QByteArray("]").repeated(levels);
}

struct DepthCase {
    std::string name;
    QByteArray json;
    bool tooDeep;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of
    // dumping the struct.
    friend void PrintTo(const DepthCase& depthCase, std::ostream* out) { *out << depthCase.name; }
};

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepth, CountsOpenContainersOutsideStrings)
{
    EXPECT_EQ(nestsDeeperThan(GetParam().json), GetParam().tooDeep);
}

// The mixed case opens two containers in each of 33 rounds, so it reaches 66 levels against a
// limit of 64. The 10000 closed pairs never have more than one open at a time. Stray closers must
// not push the count below zero: starting at -100, the 65 levels after them would end at -35 and
// pass as shallow.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDepth,
    ::testing::Values(DepthCase{"flat", R"({"a":[1,2],"b":{}})", false},
                      DepthCase{"atTheLimit", nested(kMaxJsonDepth), false},
                      DepthCase{"pastTheLimit", nested(kMaxJsonDepth + 1), true},
                      DepthCase{"objectsAndListsMixed", QByteArray(R"({"a":[)").repeated(33) + "1"
                                                            + QByteArray("]}").repeated(33),
                                true},
                      DepthCase{"closedOnesDoNotCount", QByteArray("[]").repeated(10000), false},
                      DepthCase{"bracketsInsideStrings", nested(1, '"' + QByteArray("[{").repeated(1000) + '"'), false},
                      DepthCase{"escapedQuoteStaysInTheString",
                                nested(1, R"("\"[[[[)" + QByteArray("[").repeated(100) + '"'), false},
                      DepthCase{"unclosedAndBroken", QByteArray("[").repeated(80000), true},
                      DepthCase{"strayClosersDoNotHide", QByteArray("]").repeated(100) + nested(kMaxJsonDepth + 1),
                                true}),
    [](const auto& info) { return info.param.name; });

TEST(JsonDocument, RefusesDeepNestingBeforeQtBuildsIt)
{
    // One error object serves both calls, so the second also shows that success resets the code
    // left by the refusal.
    QJsonParseError error{};

    EXPECT_TRUE(parseJsonDocument(nested(80000), &error).isNull());
    EXPECT_EQ(error.error, QJsonParseError::DeepNesting);
    EXPECT_TRUE(parseJsonDocument(nested(kMaxJsonDepth), &error).isArray());
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

TEST(JsonAnswers, DeepNestingIsRefusedNamingTheAnswer)
{
    const auto deep = QByteArray(R"({"a":)").repeated(80000) + "1" + QByteArray("}").repeated(80000);
    try {
        parseJsonObject(deep, QStringLiteral("Gmail response"));
        FAIL() << "no exception";
    } catch (const JsonNestingException& error) {
        // The text starts with JsonTypeException although the class caught is
        // JsonNestingException, so the prefix cannot be used to tell the class.
        EXPECT_EQ(error.text(), "JsonTypeException: Gmail response is nested more than 64 levels deep");
    }
    EXPECT_THROW(parseJsonValue(nested(80000), QStringLiteral("an event")), JsonNestingException);
    EXPECT_EQ(parseJsonValue("\"x\"", QStringLiteral("an event")), QJsonValue(QStringLiteral("x")));
    // Malformed text gives no value, whereas text nested too deeply throws, so a caller has two
    // outcomes to handle.
    EXPECT_EQ(parseJsonValue("{nope", QStringLiteral("an event")), std::nullopt);
}

} // namespace
} // namespace ostrel
