#pragma once

#include <QString>

#include <variant>

namespace ostrel {

// The hosted AI service accepted the request.
struct SseStarted {
    bool operator==(const SseStarted&) const = default;
};
// The next piece of generated text, to be appended.
struct SseDelta {
    QString text;
    bool operator==(const SseDelta&) const = default;
};
// Credits charged for the request.
struct SseUsage {
    qint64 creditsUsed = 0;
    bool operator==(const SseUsage&) const = default;
};
// Generation finished.
struct SseCompleted {
    bool operator==(const SseCompleted&) const = default;
};
// The service reports a failure in the middle of the stream; more may follow.
struct SseError {
    QString message;
    bool operator==(const SseError&) const = default;
};

using SseEvent = std::variant<SseStarted, SseDelta, SseUsage, SseCompleted, SseError>;

} // namespace ostrel
