// Every stored input of every fuzz target (tests/fuzz/targets.txt): its
// seeds, the large seeds tests/fuzz/make_seeds.py writes and the inputs
// fuzzing found, each kept after its fault was fixed, run through the
// target's entry as the fuzzer does. Each ends, with a
// result or the product's own refusal; under scripts/fuzz.sh the same inputs
// also run with the sanitizers.

#include "fuzz_entries.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace ostrel {
namespace {

struct StoredInput {
    QString target;
    QString path;
    std::string name;

    friend void PrintTo(const StoredInput& input, std::ostream* out) { *out << input.name; }
};

// Target names with their seed directories under tests/data, as targets.txt
// lists them (the words that start with '-' are libFuzzer's options).
std::vector<std::pair<QString, QStringList>> fuzzTargets()
{
    QFile file(QStringLiteral(OSTREL_FUZZ_TARGETS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::pair<QString, QStringList>> targets;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const auto& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        auto words = line.split(spaces, Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().startsWith(u'#')) {
            continue;
        }
        const auto target = words.takeFirst();
        words.removeIf([](const QString& word) { return word.startsWith(u'-'); });
        targets.emplace_back(target, words);
    }
    return targets;
}

std::vector<StoredInput> storedInputs()
{
    static const QRegularExpression notInAName(QStringLiteral("[^A-Za-z0-9]"));
    std::vector<StoredInput> inputs;
    for (const auto& [target, directories] : fuzzTargets()) {
        QStringList paths;
        for (const auto& directory : directories) {
            paths.append(QStringLiteral(OSTREL_TEST_DATA_DIR "/") + directory);
        }
        paths.append(QStringLiteral(OSTREL_FUZZ_SEEDS_DIR "/") + target);
        for (const auto& path : paths) {
            const QDir dir(path);
            for (const auto& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
                auto name = target + u'_' + file.fileName();
                inputs.push_back({target, file.filePath(), name.replace(notInAName, QStringLiteral("_")).toStdString()});
            }
        }
    }
    return inputs;
}

TEST(FuzzTargets, EachNamedTargetHasAnEntryAndSeeds)
{
    const auto inputs = storedInputs();
    for (const auto& [target, directories] : fuzzTargets()) {
        EXPECT_TRUE(fuzz::fuzzEntry(target)) << target.toStdString();
        const bool seeded = std::any_of(inputs.begin(), inputs.end(),
                                        [&target](const StoredInput& input) { return input.target == target; });
        EXPECT_TRUE(seeded) << target.toStdString();
    }
}

class FuzzInputs : public ::testing::TestWithParam<StoredInput> {};

TEST_P(FuzzInputs, RunThroughTheirTargetToTheEnd)
{
    QFile file(GetParam().path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto input = file.readAll();
    const auto entry = fuzz::fuzzEntry(GetParam().target);
    ASSERT_TRUE(entry);

    EXPECT_NO_THROW(entry(input));
}

INSTANTIATE_TEST_SUITE_P(Stored, FuzzInputs, ::testing::ValuesIn(storedInputs()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
