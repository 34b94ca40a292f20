#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// One page of a delta listing as Graph sent it.
struct GraphDeltaAnswer {
    // Ids of the messages reported as new or changed, in order.
    QStringList changedIds;
    // Ids reported as removed.
    QStringList removed;
    // The next page, while the listing goes on.
    std::optional<QString> nextLink;
    // Where the next delta starts, on the last page.
    std::optional<QString> deltaLink;
};

} // namespace ostrel
