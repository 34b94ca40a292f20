#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ostrel {

// What the service holds of a vault: the key-check value and the sealed
// entries, in the order the service lists them.
struct VaultSnapshot {
    QString kcv;
    QList<QPair<QString, QString>> entries;
};

// The vault endpoints of the platform service.
class VaultApi {
public:
    virtual ~VaultApi() = default;
    // Nothing when the account has no vault.
    virtual QCoro::Task<std::optional<VaultSnapshot>> fetchVault() = 0;
    virtual QCoro::Task<void> createVault(QString kcv) = 0;
    virtual QCoro::Task<void> deleteVault() = 0;
    virtual QCoro::Task<void> putEntry(QString entryId, QString blob) = 0;
    virtual QCoro::Task<void> deleteEntry(QString entryId) = 0;
};

} // namespace ostrel
