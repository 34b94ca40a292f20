#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ostrel {

// Deeper than any mail people write (long reply chains and layout tables
// stay well below it).
inline constexpr int kMaxHtmlNesting = 256;

// The HTML (UTF-8) without the start tags that would open an element more
// than `maxDepth` levels deep; their content stays, as text of the element
// above. Everything else is left as it is.
//
// The HTML parser keeps the open elements on a stack and walks that stack
// again and again (is a paragraph open, which formatting to reopen): on text
// nested tens of thousands deep it works for minutes, and its clean-up
// recurses once per level. So the depth is bounded before parsing, in one
// pass over the tags that follows how the parser opens and closes elements
// closely enough that it never builds much deeper than counted (it adds a
// table's body and row, and reopens formatting elements): an element counts
// as closed only where the parser certainly closes it (its end tag with
// nothing but elements that end implicitly inside it, a table part's end tag
// closing the cells and rows inside, a sibling's start tag closing the
// innermost element). Badly nested HTML counts deeper than it is parsed,
// never much shallower.
QByteArray limitHtmlNesting(QByteArrayView html, int maxDepth = kMaxHtmlNesting);

} // namespace ostrel
