#include "features/mail/data/gmail/gmail_history_changes.h"

#include "core/json/json_fields.h"

namespace ostrel {
namespace {

const QString kMessage = QStringLiteral("message");
const QString kId = QStringLiteral("id");
const QString kWhat = QStringLiteral("Gmail history message");

// History covers the whole mailbox: a message whose labels are given and do
// not include the inbox (the user's own sent mail, drafts, spam) is not new
// mail here.
bool arrivesInInbox(const QJsonObject& message)
{
    const auto labels = message.value(QStringLiteral("labelIds"));
    return !labels.isArray() || labels.toArray().contains(QJsonValue(QStringLiteral("INBOX")));
}

} // namespace

void GmailHistoryChanges::read(const QList<QJsonObject>& records)
{
    // Label changes need no fetch: the local copy keeps its own flags.
    for (const auto& record : records) {
        for (const auto& entry : objectList(record, QStringLiteral("messagesAdded"))) {
            const auto message = objectField(entry, kMessage);
            const auto id = requiredText(message, kId, kWhat);
            if (arrivesInInbox(message)) {
                added(id);
            }
        }
        for (const auto& entry : objectList(record, QStringLiteral("messagesDeleted"))) {
            deleted(requiredText(objectField(entry, kMessage), kId, kWhat));
        }
        if (auto id = optionalText(record, kId)) {
            m_lastRecordId = std::move(id);
        }
    }
}

void GmailHistoryChanges::added(const QString& id)
{
    m_deletedIds.removeAll(id);
    if (!m_newIds.contains(id)) {
        m_newIds.append(id);
    }
}

void GmailHistoryChanges::deleted(const QString& id)
{
    m_newIds.removeAll(id);
    if (!m_deletedIds.contains(id)) {
        m_deletedIds.append(id);
    }
}

} // namespace ostrel
