#pragma once

#include <QString>

namespace ostrel {

// Text as a search compares it, with the case of every letter ignored by
// Unicode's rules rather than A to Z only: lower-cased, then case-folded, so
// that "ÄRGER" meets "ärger", "ИВАН" meets "иван" and a final sigma meets a
// medial one. Searches fold the query and each text the same way and compare
// the results.
QString foldCase(const QString& text);

// Whether foldCase(text) holds `foldedText` (itself folded). An ASCII text
// is not copied: folding it only lower-cases A to Z, which a comparison
// that ignores case does as it goes.
bool foldedTextHolds(const QString& text, const QString& foldedText);

} // namespace ostrel
