#include "features/vault/domain/vault_keys.h"

#include "core/async/run_on_worker.h"
#include "core/crypto/crypto_primitives.h"
#include "core/errors/vault_crypto_exception.h"
#include "features/vault/domain/bip39.h"
#include "features/vault/domain/recovery_phrase.h"
#include "features/vault/domain/vault_codec.h"
#include "features/vault/domain/vault_labels.h"

#include <stdexcept>

namespace ostrel {

VaultKeys::VaultKeys(SecretBytes key)
    : m_key(std::move(key))
{
}

QCoro::Task<VaultKeys> VaultKeys::fromPhrase(QString phrase)
{
    auto deriving = runOnWorker([phrase] { return derive(phrase); });
    co_return co_await std::move(deriving);
}

VaultKeys VaultKeys::derive(const QString& phrase)
{
    const QString normalized = RecoveryPhrase::normalize(phrase);
    if (!RecoveryPhrase::isValid(normalized)) {
        throw VaultCryptoException(QStringLiteral("Not a valid recovery phrase."));
    }
    const SecretBytes seed = bip39::seed(normalized);
    return VaultKeys(hkdfSha256(seed, {}, vault_labels::keyDerivation, int(kKeyLength)));
}

VaultKeys VaultKeys::fromStoredKey(const QByteArray& keyBytes)
{
    if (keyBytes.size() != kKeyLength) {
        throw std::invalid_argument("a vault key has 32 bytes");
    }
    return VaultKeys(SecretBytes(keyBytes));
}

QString VaultKeys::makeKcv() const
{
    return VaultCodec(*this).seal(vault_labels::checkEntryId, vault_labels::checkText);
}

bool VaultKeys::verifiesKcv(const QString& blob) const
{
    try {
        return VaultCodec(*this).open(vault_labels::checkEntryId, blob) == vault_labels::checkText;
    } catch (const VaultCryptoException&) {
        return false;
    }
}

} // namespace ostrel
