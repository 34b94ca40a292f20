#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

struct GmailHistoryPage {
    QList<QJsonObject> history;
    QString historyId;
    // Present while more records follow on a later page.
    std::optional<QString> nextPageToken;
};

} // namespace ostrel
