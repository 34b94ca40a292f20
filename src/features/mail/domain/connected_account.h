#pragma once

#include <QString>

namespace ostrel {

// A mailbox that was just connected: its address (the account id) and its
// provider type ("gmail", "microsoft" or "imap_smtp").
struct ConnectedAccount {
    QString email;
    QString providerType;

    bool operator==(const ConnectedAccount&) const = default;
};

} // namespace ostrel
