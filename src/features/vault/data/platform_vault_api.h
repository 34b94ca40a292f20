#pragma once

#include "features/platform/data/platform_api.h"
#include "features/vault/domain/vault_api.h"

#include <memory>

namespace ostrel {

// The vault endpoints over the run's one platform client (its token and
// envelopes). Fetched data is type-checked: "kcv" text, "version" a number,
// every entry with text "id" and "blob".
class PlatformVaultApi final : public VaultApi {
public:
    explicit PlatformVaultApi(std::shared_ptr<PlatformApi> platform);

    QCoro::Task<std::optional<VaultSnapshot>> fetchVault() override;
    QCoro::Task<void> createVault(QString kcv) override;
    QCoro::Task<void> deleteVault() override;
    QCoro::Task<void> putEntry(QString entryId, QString blob) override;
    QCoro::Task<void> deleteEntry(QString entryId) override;

private:
    std::shared_ptr<PlatformApi> m_platform;
};

} // namespace ostrel
