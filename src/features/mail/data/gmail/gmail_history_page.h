#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace ostrel {

struct GmailHistoryPage {
    QList<QJsonObject> history;
    QString historyId;
};

} // namespace ostrel
