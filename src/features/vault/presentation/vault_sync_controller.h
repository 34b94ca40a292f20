#pragma once

#include "core/async/observable_value.h"
#include "core/async/task_scope.h"
#include "core/storage/secret_vault.h"
#include "features/ai/domain/ai_key_backup.h"
#include "features/mail/domain/account_backup.h"
#include "features/mail/presentation/engine/message_store_source.h"
#include "features/vault/domain/vault_service.h"
#include "features/vault/presentation/vault_sync_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrel {

// The vault card's controller: turns sync on (with the first full backup)
// and off, restores a new device from the phrase, and backs up mailbox
// credentials and AI keys as they change. Backups ignore their failures:
// the next one tries again.
class VaultSyncController final : public AccountBackup, public AiKeyBackup {
public:
    VaultSyncController(std::shared_ptr<VaultService> service, std::shared_ptr<SecretVault> secrets,
                        MessageStoreSource store);
    ~VaultSyncController() override;

    VaultSyncController(const VaultSyncController&) = delete;
    VaultSyncController& operator=(const VaultSyncController&) = delete;

    const ObservableValue<VaultSyncState>& state() const { return m_state; }

    QCoro::Task<void> load();
    // The phrase to show, or nothing when turning on failed.
    QCoro::Task<std::optional<QString>> enable();
    QCoro::Task<void> disable();
    // How many secrets were restored, or nothing on failure (nothing stored then).
    QCoro::Task<std::optional<int>> restore(QString phrase);
    QCoro::Task<void> backupAll();
    QCoro::Task<void> backupAccount(QString accountId, QString providerType) override;
    QCoro::Task<void> backupAiKey(QString providerId) override;
    QCoro::Task<void> forgetAiKey(QString providerId) override;

private:
    void publish(VaultSyncState next) { m_state.publish(std::move(next)); }
    QCoro::Task<void> pushStored(VaultSecret secret);

    std::shared_ptr<VaultService> m_service;
    std::shared_ptr<SecretVault> m_secrets;
    MessageStoreSource m_store;
    ObservableValue<VaultSyncState> m_state;
    TaskScope m_scope;
};

} // namespace ostrel
