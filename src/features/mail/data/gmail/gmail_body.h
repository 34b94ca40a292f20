#pragma once

#include <QString>

#include <optional>

namespace ostrel {

struct GmailBody {
    std::optional<QString> plainText;
    std::optional<QString> html;

    bool operator==(const GmailBody&) const = default;
};

} // namespace ostrel
