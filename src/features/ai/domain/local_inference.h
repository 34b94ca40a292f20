#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace ostrel {

// One generation on a model server on the user's own machine or network.
struct LocalGenerationRequest {
    QString model;
    QString system;
    QString prompt;
    // The most tokens the model may produce.
    int numPredict = 1024;
};

// The next piece of generated text.
struct LocalDelta {
    QString response;
    bool operator==(const LocalDelta&) const = default;
};
// The server answered with an error.
struct LocalFailed {
    QString message;
    bool operator==(const LocalFailed&) const = default;
};
// Generation finished.
struct LocalCompleted {
    bool operator==(const LocalCompleted&) const = default;
};

using LocalGenerationEvent = std::variant<LocalDelta, LocalFailed, LocalCompleted>;

// Whether a model server answers; `message` says why not.
struct ProviderConnectionResult {
    bool ok = false;
    std::optional<QString> message;

    bool operator==(const ProviderConnectionResult&) const = default;
};

} // namespace ostrel
