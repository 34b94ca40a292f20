#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// What the vault card shows: whether sync is on here, whether an enable,
// disable or restore is running, and the last failure's line.
struct VaultSyncState {
    bool enabled = false;
    bool busy = false;
    std::optional<QString> error;

    // Keeps `enabled` and `busy` unless given; always replaces `error`.
    VaultSyncState copyWith(std::optional<bool> enabled, std::optional<bool> busy,
                            std::optional<QString> error = std::nullopt) const
    {
        return VaultSyncState{.enabled = enabled.value_or(this->enabled),
                              .busy = busy.value_or(this->busy),
                              .error = std::move(error)};
    }

    bool operator==(const VaultSyncState&) const = default;
};

} // namespace ostrel
