#pragma once

#include "core/storage/secret_vault.h"

namespace ostrel {

// Secrets in the operating system's per-user credential storage (Secret
// Service on Linux, the credential store on Windows). There is no plaintext
// fallback: when the storage is unavailable every call fails.
class SecureStore final : public SecretVault {
public:
    // `service` names the entries' owner in the credential storage.
    explicit SecureStore(QString service = QStringLiteral("email.ostrel.client"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // The database key: created once (32 random bytes, base64url with
    // padding) and never replaced, since the database cannot be read without
    // it. With creation refused, a missing key raises SecureStoreException
    // (a locked keyring may answer "not found" for a key it holds).
    enum class KeyCreation { allowed, refused };
    QCoro::Task<QString> databaseKey(KeyCreation creation = KeyCreation::allowed);
    QCoro::Task<std::optional<QString>> mailOauthToken(QString accountId);
    QCoro::Task<std::optional<QString>> platformToken();
    QCoro::Task<void> savePlatformToken(QString token);
    QCoro::Task<void> clearPlatformToken();

private:
    QString m_service;
};

} // namespace ostrel
