#pragma once

#include <QString>

// Names of the entries in the secure key store.
namespace ostrel::secret_keys {

inline const QString databaseKey = QStringLiteral("db_encryption_key");
inline const QString platformToken = QStringLiteral("platform_token");

inline QString mailOauth(const QString& accountId)
{
    return QStringLiteral("mail_oauth_") + accountId;
}

inline QString imapConfig(const QString& address)
{
    return QStringLiteral("imap_config_") + address;
}

} // namespace ostrel::secret_keys
