#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

// Everything one delta call gathered over all its pages.
struct GraphDeltaPage {
    // Messages reported as new or changed, whole, in order.
    QList<QJsonObject> changed;
    // Ids reported as removed.
    QStringList removed;
    // The absolute address to request next time.
    QString deltaLink;
};

} // namespace ostrel
