/*
 * Runs initialsFor over a table of names and addresses, each row a named test of its own, and
 * checks that avatarGradientIndex turns a seed into a repeatable number from 0 to 5. The rows pin
 * the order of fallbacks: two words of the name, then the address when the name is null or blank,
 * then no initials.
 */
#include "core/theme/initials.h"

#include <gtest/gtest.h>

#include <set>

namespace ostrel {
namespace {

struct InitialsCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QString personName;
    QString address;
    QString initials;
};

class InitialsFor : public ::testing::TestWithParam<InitialsCase> { };

TEST_P(InitialsFor, TakesTheFirstGraphemesOfTwoWords)
{
    // QString treats null and empty as equal, so the "nothing" row accepts either.
    EXPECT_EQ(initialsFor(GetParam().personName, GetParam().address), GetParam().initials);
}

INSTANTIATE_TEST_SUITE_P(
    People, InitialsFor,
    ::testing::Values(
        InitialsCase{"two_words", QStringLiteral("ann lee"), QStringLiteral("ann@example.com"), QStringLiteral("AL")},
        InitialsCase{"three_words", QStringLiteral("Mary Ann Lee"), QString(), QStringLiteral("MA")},
        InitialsCase{"one_word", QStringLiteral("  Bob  "), QStringLiteral("x@example.com"), QStringLiteral("B")},
        InitialsCase{"absent_name", QString(), QStringLiteral("zoe@example.com"), QStringLiteral("Z")},
        InitialsCase{"blank_name", QStringLiteral(" \t "), QStringLiteral("zoe@example.com"), QStringLiteral("Z")},
        // A flag is two code points and four code units: one letter.
        InitialsCase{"emoji_first", QStringLiteral("\U0001F1E9\U0001F1EA Team"), QString(),
                     QStringLiteral("\U0001F1E9\U0001F1EAT")},
        InitialsCase{"combining_mark", QStringLiteral("e\u0301mile zola"), QString(), QStringLiteral("E\u0301Z")},
        InitialsCase{"lower_non_latin", QStringLiteral("иван петров"), QString(), QStringLiteral("ИП")},
        InitialsCase{"nothing", QString(), QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AvatarGradientIndex, IsStablePerSeedAndUsesAllSixGradients)
{
    EXPECT_EQ(avatarGradientIndex(QStringLiteral("ann@example.com")),
              avatarGradientIndex(QStringLiteral("ann@example.com")));
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int index = avatarGradientIndex(QStringLiteral("person%1@example.com").arg(i));
        // Stopping at the first index outside 0 to 5 is what lets a set of six mean that every
        // gradient was used.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 6);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 6U);
}

} // namespace
} // namespace ostrel
