#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Whose mailbox the account row shows.
struct AccountIdentity {
    QString address;
    QString name;

    bool operator==(const AccountIdentity&) const = default;
};

// What the shell shows besides the page: the counters and the account row.
struct ShellModel {
    int unreadCount = 0;
    int screeningCount = 0;
    std::optional<AccountIdentity> account;

    bool operator==(const ShellModel&) const = default;
};

} // namespace ostrel
