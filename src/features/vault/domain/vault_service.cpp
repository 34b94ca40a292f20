#include "features/vault/domain/vault_service.h"

#include "core/crypto/secret_bytes.h"
#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"
#include "features/vault/domain/recovery_phrase.h"
#include "features/vault/domain/vault_codec.h"
#include "features/vault/domain/vault_keys.h"
#include "features/vault/domain/vault_phrase_mismatch.h"

namespace ostrel {
namespace {

QString storedKeyText(const VaultKeys& keys)
{
    const SecretBytes bytes(keys.credentialKeyBytes());
    return QString::fromLatin1(bytes.bytes().toBase64());
}

QJsonObject secretObject(const QString& plaintext)
{
    const auto value = parseJsonValue(plaintext.toUtf8(), QStringLiteral("a vault entry"));
    if (!value || !value->isObject()) {
        throw JsonTypeException(QStringLiteral("a vault entry does not hold a JSON object"));
    }
    return value->toObject();
}

} // namespace

VaultService::VaultService(std::shared_ptr<VaultApi> api, std::shared_ptr<SecretVault> secrets)
    : m_api(std::move(api))
    , m_secrets(std::move(secrets))
{
}

QCoro::Task<bool> VaultService::isEnabled()
{
    const auto key = co_await m_secrets->read(kKeyEntry);
    co_return key.has_value();
}

QCoro::Task<QString> VaultService::enable()
{
    const QString phrase = RecoveryPhrase::generate();
    const auto keys = co_await VaultKeys::fromPhrase(phrase);
    co_await m_api->createVault(keys.makeKcv());
    co_await m_secrets->write(kKeyEntry, storedKeyText(keys));
    co_return phrase;
}

QCoro::Task<void> VaultService::disable()
{
    co_await m_api->deleteVault();
    co_await m_secrets->remove(kKeyEntry);
}

QCoro::Task<QList<VaultSecret>> VaultService::restore(QString phrase)
{
    if (!RecoveryPhrase::isValid(phrase)) {
        throw VaultPhraseMismatch();
    }
    const auto snapshot = co_await m_api->fetchVault();
    if (!snapshot) {
        throw VaultPhraseMismatch();
    }
    const auto keys = co_await VaultKeys::fromPhrase(phrase);
    if (!keys.verifiesKcv(snapshot->kcv)) {
        throw VaultPhraseMismatch();
    }
    const VaultCodec codec(keys);
    QList<VaultSecret> secrets;
    for (const auto& [entryId, blob] : snapshot->entries) {
        secrets.append(VaultSecret::fromJson(entryId, secretObject(codec.open(entryId, blob))));
    }
    co_await m_secrets->write(kKeyEntry, storedKeyText(keys));
    co_return secrets;
}

QCoro::Task<void> VaultService::push(VaultSecret secret)
{
    const auto stored = co_await m_secrets->read(kKeyEntry);
    if (!stored) {
        co_return;
    }
    const SecretBytes keyBytes(QByteArray::fromBase64(stored->toLatin1()));
    const VaultCodec codec(VaultKeys::fromStoredKey(keyBytes.bytes()));
    const QString blob = codec.seal(secret.key, secret.toJson());
    co_await m_api->putEntry(secret.key, blob);
}

QCoro::Task<void> VaultService::forget(QString entryId)
{
    // Awaited on a line of its own: g++ 12 mishandles a co_await inside a condition.
    const bool enabled = co_await isEnabled();
    if (enabled) {
        co_await m_api->deleteEntry(entryId);
    }
}

} // namespace ostrel
