#pragma once

#include <QString>

namespace ostrel {

// Text as a search compares it, with the case of every letter ignored by
// Unicode's rules rather than A to Z only: lower-cased (so "İ" meets "i"),
// then case-folded (so final and medial sigma, "ẞ" and "ß" meet). Searches
// fold both the query and each text the same way and compare the results.
QString foldCase(const QString& text);

} // namespace ostrel
