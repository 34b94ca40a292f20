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

    // The fields a copy changes; the others are carried over, except
    // `error`: a copy that names no error has none.
    struct Changes {
        std::optional<bool> enabled;
        std::optional<bool> busy;
        std::optional<QString> error;
    };
    VaultSyncState with(Changes changes) const
    {
        return VaultSyncState{.enabled = changes.enabled.value_or(enabled),
                              .busy = changes.busy.value_or(busy),
                              .error = std::move(changes.error)};
    }

    bool operator==(const VaultSyncState&) const = default;
};

} // namespace ostrel
