#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace ostrel {

// The message changes of Gmail history records, read in order: what the last
// record says about an id wins. Only messages added to the inbox (or whose
// labels are not given) count as new. An id added and deleted again (a draft
// replaced at its next save, a message sent and gone) ends in the deleted
// list only, so nobody fetches it; one deleted and added again is new.
class GmailHistoryChanges {
public:
    void read(const QList<QJsonObject>& records);

    const QStringList& newIds() const { return m_newIds; }
    const QStringList& deletedIds() const { return m_deletedIds; }
    // The "id" of the last record read: the history after it is still unread.
    const std::optional<QString>& lastRecordId() const { return m_lastRecordId; }

private:
    void added(const QString& id);
    void deleted(const QString& id);

    QStringList m_newIds;
    QStringList m_deletedIds;
    std::optional<QString> m_lastRecordId;
};

} // namespace ostrel
