#pragma once

#include <QByteArray>
#include <QString>

// The fixed texts mixed into the vault's cryptography. A vault written on one
// device is opened on another, by this version and every later one, so these
// values are part of the stored format: changing any of them makes every
// existing vault unreadable. They never change; a new format gets a new blob
// version byte instead.
namespace ostrel::vault_labels {

// HKDF "info" when the credential key is derived from the phrase (26 bytes).
inline const QByteArray keyDerivation = QByteArrayLiteral("ostrel-vault-credential-v1");
// Put in front of an entry id to form a blob's associated data (15 bytes), so
// a blob opens only under the id it was sealed for.
inline const QByteArray associatedDataPrefix = QByteArrayLiteral("ostrel-entry-1:");
// The entry id the key-check value is sealed under (7 characters); no
// secure-store key looks like it.
inline const QString checkEntryId = QStringLiteral("__kcv__");
// The plaintext of the key-check value (18 bytes).
inline const QString checkText = QStringLiteral("ostrel-vault-check");

} // namespace ostrel::vault_labels
