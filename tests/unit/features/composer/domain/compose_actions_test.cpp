#include "features/composer/domain/compose_actions.h"
#include "features/platform/domain/compose_action_spec.h"

#include "core/errors/json_format_exception.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ComposeActionSpec, ReadsTextOrNullId)
{
    EXPECT_EQ(ComposeActionSpec::fromJson(R"({"id":"a1","name":"Shorter","instruction":"Make it shorter.","x":1})"),
              (ComposeActionSpec{.id = QStringLiteral("a1"),
                                 .name = QStringLiteral("Shorter"),
                                 .instruction = QStringLiteral("Make it shorter.")}));
    EXPECT_EQ(ComposeActionSpec::fromJson(R"({"id":null,"name":"Kürzer","instruction":"Kürzen."})"),
              (ComposeActionSpec{.id = std::nullopt,
                                 .name = QStringLiteral("K\u00fcrzer"),
                                 .instruction = QStringLiteral("K\u00fcrzen.")}));
    EXPECT_EQ(ComposeActionSpec::fromJson(R"({"name":"n","instruction":"i"})").id, std::nullopt);
}

// A stored action nested far deeper than any action.
const std::string kDeepAction = std::string(80000, '[') + std::string(80000, ']');

class ComposeActionSpecInvalid : public ::testing::TestWithParam<const char*> { };

TEST_P(ComposeActionSpecInvalid, IsRejected)
{
    EXPECT_THROW(ComposeActionSpec::fromJson(GetParam()), JsonFormatException);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeActionSpecInvalid,
                         ::testing::Values(R"({"instruction":"i"})", R"({"name":"n"})",
                                           R"({"name":null,"instruction":"i"})", R"({"name":"n","instruction":5})",
                                           R"({"id":7,"name":"n","instruction":"i"})",
                                           R"([{"name":"n","instruction":"i"}])", R"("text")", R"({"name":)", "",
                                           kDeepAction.c_str()));

struct ValidationCase {
    const char* name;
    QString text;
    std::optional<QString> nameMessage;
    std::optional<QString> instructionMessage;
};

void PrintTo(const ValidationCase& c, std::ostream* out)
{
    *out << c.name;
}

class ComposeActionValidation : public ::testing::TestWithParam<ValidationCase> { };

TEST_P(ComposeActionValidation, CountsUtf16UnitsOfTheTrimmedText)
{
    const auto& c = GetParam();
    EXPECT_EQ(validateComposeActionName(c.text), c.nameMessage);
    EXPECT_EQ(validateComposeInstruction(c.text), c.instructionMessage);
}

const QString kNameEmpty = QStringLiteral("Give the action a name.");
const QString kNameLong = QStringLiteral("Names are limited to 40 characters.");
const QString kInstructionEmpty = QStringLiteral("Describe what the action should do.");
const QString kInstructionLong = QStringLiteral("Instructions are limited to 500 characters.");
// U+1F600 takes two UTF-16 code units.
const QString kEmoji = QString::fromUtf8("\xf0\x9f\x98\x80");

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeActionValidation,
    ::testing::Values(ValidationCase{"empty", QString(), kNameEmpty, kInstructionEmpty},
                      ValidationCase{"blank", QStringLiteral(" \t\n "), kNameEmpty, kInstructionEmpty},
                      ValidationCase{"short", QStringLiteral("Polish"), std::nullopt, std::nullopt},
                      ValidationCase{"forty", QString(40, QLatin1Char('n')), std::nullopt, std::nullopt},
                      ValidationCase{"fortyAndATrailingSpace", QString(40, QLatin1Char('n')) + QLatin1Char(' '),
                                     std::nullopt, std::nullopt},
                      ValidationCase{"fortyOne", QString(41, QLatin1Char('n')), kNameLong, std::nullopt},
                      ValidationCase{"twentyOneEmojiAre42Units", kEmoji.repeated(21), kNameLong, std::nullopt},
                      ValidationCase{"twentyEmojiAre40Units", kEmoji.repeated(20), std::nullopt, std::nullopt},
                      ValidationCase{"fiveHundred", QString(500, QLatin1Char('i')), kNameLong, std::nullopt},
                      ValidationCase{"fiveHundredOne", QString(501, QLatin1Char('i')), kNameLong, kInstructionLong},
                      ValidationCase{"fiveHundredPaddedWithSpaces",
                                     QStringLiteral("  ") + QString(500, QLatin1Char('i')) + QStringLiteral("\n"),
                                     kNameLong, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
