#pragma once

#include <QStringList>

namespace ostrel {

// The message ids of one listing, in the order Gmail gave them.
struct GmailIdPage {
    QStringList messages;
};

} // namespace ostrel
