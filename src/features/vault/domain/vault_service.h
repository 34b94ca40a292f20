#pragma once

#include "core/storage/secret_vault.h"
#include "features/vault/domain/vault_api.h"
#include "features/vault/domain/vault_secret.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace ostrel {

// The vault on this device: the credential key kept under
// "vault_credential_key" (its presence means sync is on), sealing and
// uploading secrets, and reading them back from a recovery phrase.
class VaultService {
public:
    static inline const QString kKeyEntry = QStringLiteral("vault_credential_key");

    VaultService(std::shared_ptr<VaultApi> api, std::shared_ptr<SecretVault> secrets);

    QCoro::Task<bool> isEnabled();
    // Registers a new vault and keeps its key; returns the phrase, which is
    // never stored.
    QCoro::Task<QString> enable();
    // Deletes the vault on the service, then the key here.
    QCoro::Task<void> disable();
    // Every entry opened with the phrase's key; the key is kept only when
    // all of them opened. VaultPhraseMismatch for an invalid phrase, no
    // vault, or another vault's phrase.
    QCoro::Task<QList<VaultSecret>> restore(QString phrase);
    // Seals and uploads one secret while sync is on; nothing otherwise.
    QCoro::Task<void> push(VaultSecret secret);
    // Deletes one entry on the service while sync is on.
    QCoro::Task<void> forget(QString entryId);

private:
    std::shared_ptr<VaultApi> m_api;
    std::shared_ptr<SecretVault> m_secrets;
};

} // namespace ostrel
