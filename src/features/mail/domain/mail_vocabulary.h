#pragma once

#include <QString>

// Words shared by the store, the engine and the screens.
namespace ostrel::folders {
inline const QString inbox = QStringLiteral("INBOX");
inline const QString archive = QStringLiteral("ARCHIVE");
inline const QString trash = QStringLiteral("TRASH");
inline const QString snoozed = QStringLiteral("SNOOZED");
inline const QString sent = QStringLiteral("SENT");
} // namespace ostrel::folders

namespace ostrel::screening_states {
inline const QString accepted = QStringLiteral("accepted");
inline const QString pending = QStringLiteral("pending");
inline const QString blocked = QStringLiteral("blocked");
} // namespace ostrel::screening_states

namespace ostrel::draft_statuses {
inline const QString draft = QStringLiteral("draft");
inline const QString outbox = QStringLiteral("outbox");
} // namespace ostrel::draft_statuses

namespace ostrel::provider_types {
inline const QString gmail = QStringLiteral("gmail");
inline const QString microsoft = QStringLiteral("microsoft");
inline const QString imapSmtp = QStringLiteral("imap_smtp");
} // namespace ostrel::provider_types

namespace ostrel {

// The one key of a message across all tables: "<account id>/<remote id>".
inline QString messageKey(const QString& accountId, const QString& remoteId)
{
    return accountId + QLatin1Char('/') + remoteId;
}

} // namespace ostrel
