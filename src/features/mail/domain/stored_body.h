#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The content of one message, fetched on first opening.
struct StoredBody {
    std::optional<QString> plainText;
    std::optional<QString> html;

    bool operator==(const StoredBody&) const = default;
};

} // namespace ostrel
