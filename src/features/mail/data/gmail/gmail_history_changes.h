#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace ostrel {

// The message changes of Gmail history records, read in order: what the last
// record says about an id wins. An id added and deleted again (a draft
// replaced at its next save, a message sent and gone) ends in the deleted
// list only, so nobody fetches it; one deleted and added again is new.
class GmailHistoryChanges {
public:
    void read(const QList<QJsonObject>& records);

    const QStringList& newIds() const { return m_newIds; }
    const QStringList& deletedIds() const { return m_deletedIds; }

private:
    void added(const QString& id);
    void deleted(const QString& id);

    QStringList m_newIds;
    QStringList m_deletedIds;
};

} // namespace ostrel
