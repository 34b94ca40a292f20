#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace ostrel::fuzz {

// One pure parser as a fuzz target: it runs the parser (and what reads its
// result) on any input. Orderly refusals (the product's own failures) are
// results; anything else escapes, and the sanitizers catch what does not
// raise. The same entries replay the stored inputs in the unit tests.
using FuzzEntry = std::function<void(QByteArrayView input)>;

// The entry of a target named in tests/fuzz/targets.txt; an empty one for an
// unknown name.
FuzzEntry fuzzEntry(const QString& target);

} // namespace ostrel::fuzz
