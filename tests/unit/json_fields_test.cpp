#include "core/json/json_fields.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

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

    EXPECT_EQ(integerField(object, QStringLiteral("size"), -1), GetParam().expected);
}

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

} // namespace
} // namespace ostrel
