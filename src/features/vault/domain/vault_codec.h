#pragma once

#include "features/vault/domain/vault_keys.h"

#include <QString>

namespace ostrel {

// Seals and opens the vault's blobs under one credential key. A blob is the
// standard base64 of: the version byte 1, a random 24-byte nonce, the
// XChaCha20-Poly1305 ciphertext of the UTF-8 plaintext and its 16-byte tag;
// the associated data is the fixed prefix followed by the entry id, so a
// blob opens only under the id it was sealed for.
class VaultCodec {
public:
    static constexpr char kVersion = 1;

    explicit VaultCodec(VaultKeys keys);

    QString seal(const QString& entryId, const QString& plaintext) const;
    // VaultCryptoException "Blob is not base64.", "Unsupported blob format."
    // or "Blob failed authentication.".
    QString open(const QString& entryId, const QString& blob) const;

private:
    VaultKeys m_keys;
};

} // namespace ostrel
