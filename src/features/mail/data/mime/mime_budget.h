#pragma once

#include <QByteArrayView>

#include <cstddef>

namespace ostrel {

// What a received message may cost to decode, checked on its raw bytes
// before GMime builds the tree, which it does for every part at once (a 2 MB
// message of 200,000 empty parts took 270 MB). Mail people send stays far
// below each limit.
class MimeBudget {
public:
    // Above the largest message the big mail services accept (150 MB).
    static constexpr qsizetype kMaxBytes = qsizetype(160) * 1024 * 1024;
    static constexpr int kMaxParts = 10000;
    // Multiparts and attached messages inside one another.
    static constexpr int kMaxDepth = 64;
    // The longest JSON answer read for a message or an attachment: one
    // within the budget, in base64, with room for the JSON around it.
    static constexpr qint64 kMaxEncodedAnswerBytes = qint64(kMaxBytes) / 3 * 4 + qint64(1024) * 1024;

    // Raises UnreadableMessage naming the first limit `raw` passes.
    static void check(QByteArrayView raw);
    // The same for what is known of a message before reading it: its size
    // in bytes, its number of parts so far.
    static void checkSize(qint64 bytes);
    static void checkPartCount(qint64 parts);
};

} // namespace ostrel
