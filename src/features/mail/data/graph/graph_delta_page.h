#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// Everything one delta call gathered over all its pages.
struct GraphDeltaPage {
    // Ids of the messages reported as new or changed, in order.
    QStringList changedIds;
    // Ids reported as removed.
    QStringList removed;
    // The absolute address to request next time: the delta link, or the
    // next page when the call stopped at its page limit.
    QString deltaLink;
};

} // namespace ostrel
