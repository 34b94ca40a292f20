#pragma once

#include "core/async/observable_value.h"
#include "core/async/shared_run.h"
#include "core/async/task_scope.h"
#include "core/storage/secret_vault.h"
#include "features/ai/domain/ai_key_backup.h"
#include "features/ai/domain/provider_credentials.h"
#include "features/ai/presentation/ai_settings.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ostrel {

// Holds the user's AI choice and keeps it, the own provider's key and the
// local model server in the secure store. Keys live only there: the state
// carries their mask. A saved key is backed up to the vault and a removed
// one forgotten there, both without waiting.
class AiSettingsController {
public:
    AiSettingsController(std::shared_ptr<SecretVault> secrets, std::shared_ptr<AiKeyBackup> backup = nullptr);
    ~AiSettingsController();

    AiSettingsController(const AiSettingsController&) = delete;
    AiSettingsController& operator=(const AiSettingsController&) = delete;

    const ObservableValue<AiSettings>& state() const { return m_state; }

    // Reads the store; a stored mode whose key or model is missing reads as
    // managed (the store is left as it is). A read under way is joined.
    QCoro::Task<void> load();
    // The settings a request must follow, read from the store first when
    // they have not been read yet; raises when the store cannot be read, so
    // that no request goes where the user did not choose.
    QCoro::Task<AiSettings> settingsForRequest();
    // False, and nothing changes, for personal without a key or local without a model.
    QCoro::Task<bool> setMode(AiProviderMode mode);
    QCoro::Task<void> saveKey(QString providerId, QString key);
    // Removes the current provider's key and falls back to managed.
    QCoro::Task<void> deleteKey();
    QCoro::Task<void> setLocalEndpoint(QString model, QString endpoint);
    // The provider and its key in personal mode; nothing otherwise.
    QCoro::Task<std::optional<PersonalProvider>> personalProviderForRequest();

private:
    std::shared_ptr<SecretVault> m_secrets;
    std::shared_ptr<AiKeyBackup> m_backup;
    QCoro::Task<void> readStore();

    ObservableValue<AiSettings> m_state;
    bool m_loaded = false;
    SharedRun m_reads;
    TaskScope m_scope;
};

} // namespace ostrel
