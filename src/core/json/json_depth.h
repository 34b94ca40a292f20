#pragma once

#include <QByteArrayView>

namespace ostrel {

// Deeper nesting than any JSON this program writes or is sent by its peers.
inline constexpr int kMaxJsonDepth = 64;

// Whether JSON text opens more than `maxDepth` objects and arrays inside one
// another. One pass over the bytes, strings skipped; the text need not be
// valid JSON. Work on a parsed value (its destruction included) recurses
// once per level, so text from outside is measured before it is parsed.
bool nestsDeeperThan(QByteArrayView json, int maxDepth = kMaxJsonDepth);

} // namespace ostrel
