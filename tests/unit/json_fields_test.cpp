#include "core/json/json_fields.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct IntegerCase {
    const char* json;
    qint64 expected;
};

class IntegerField : public ::testing::TestWithParam<IntegerCase> {};

// Servers send any number: only integral values that fit read as themselves.
TEST_P(IntegerField, ReadsIntegralNumbersInRangeAndFallsBackOtherwise)
{
    const auto object = QJsonDocument::fromJson(GetParam().json).object();
    EXPECT_EQ(integerField(object, QStringLiteral("n"), -7), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerField,
                         ::testing::Values(IntegerCase{R"({"n": 3600})", 3600}, IntegerCase{R"({"n": -5})", -5},
                                           IntegerCase{R"({"n": 1e15})", 1000000000000000},
                                           IntegerCase{R"({"n": 1.5})", -7}, IntegerCase{R"({"n": "3600"})", -7},
                                           IntegerCase{R"({})", -7}, IntegerCase{R"({"n": 1e300})", -7},
                                           IntegerCase{R"({"n": -1e300})", -7},
                                           IntegerCase{R"({"n": 9223372036854775808})", -7}));

} // namespace
} // namespace ostrel
