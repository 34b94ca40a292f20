#pragma once

#include "core/crypto/secret_bytes.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace ostrel {

// The vault's credential key: 32 bytes, the XChaCha20-Poly1305 key of every
// blob. It is wiped from memory when the last copy goes away.
class VaultKeys {
public:
    static constexpr qsizetype kKeyLength = 32;

    // BIP-39 seed of the normalised phrase (no passphrase), then HKDF-SHA256
    // with an empty salt and the fixed derivation label. Runs on a worker
    // thread (2048 rounds of PBKDF2). VaultCryptoException "Not a valid
    // recovery phrase." when the phrase is no BIP-39 mnemonic.
    static QCoro::Task<VaultKeys> fromPhrase(QString phrase);
    // The derivation itself, on the calling thread.
    static VaultKeys derive(const QString& phrase);
    // A key kept on this device; it must be 32 bytes.
    static VaultKeys fromStoredKey(const QByteArray& keyBytes);

    QByteArray credentialKeyBytes() const { return m_key.bytes(); }
    const SecretBytes& key() const { return m_key; }

    // The check text sealed under the check-entry id.
    QString makeKcv() const;
    // Whether `blob` opens to the check text under this key; a blob that
    // fails to open is simply not this vault's.
    bool verifiesKcv(const QString& blob) const;

private:
    explicit VaultKeys(SecretBytes key);

    SecretBytes m_key;
};

} // namespace ostrel
