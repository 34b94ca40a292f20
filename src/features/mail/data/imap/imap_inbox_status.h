#pragma once

#include <QtGlobal>

namespace ostrel {

// What selecting the INBOX reports; 0 and 1 stand in for values the server
// did not send.
struct ImapInboxStatus {
    quint32 uidValidity = 0;
    quint32 uidNext = 1;

    bool operator==(const ImapInboxStatus&) const = default;
};

} // namespace ostrel
