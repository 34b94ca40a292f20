#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace ostrel {

// What a credential blob holds: one secure-store value and what it belongs to.
struct VaultSecret {
    // The secure-store key it copies; travels as the entry id, not in the JSON.
    QString key;
    // "mail_oauth", "imap_config" or "ai_key".
    QString kind;
    // The account id, or the provider id of an AI key.
    QString account;
    // The account's provider type; empty for AI keys.
    QString providerType;
    // The secure-store value, unchanged.
    QString secret;

    // {"v": 1, "kind", "account", "providerType", "secret"} in this order.
    QString toJson() const;
    // Missing members become empty text; "v" is not checked.
    static VaultSecret fromJson(QString key, const QJsonObject& object);

    bool operator==(const VaultSecret&) const = default;
};

namespace vault_secret_kinds {
inline const QString mailOauth = QStringLiteral("mail_oauth");
inline const QString imapConfig = QStringLiteral("imap_config");
inline const QString aiKey = QStringLiteral("ai_key");
} // namespace vault_secret_kinds

} // namespace ostrel
