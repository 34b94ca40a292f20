#include "features/vault/data/platform_vault_api.h"

#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"

#include <QJsonArray>

namespace ostrel {
namespace {

std::optional<VaultSnapshot> snapshotOf(const QJsonValue& data)
{
    const QString what = QStringLiteral("vault answer");
    if (!data.isObject()) {
        throw JsonTypeException(QStringLiteral("the \"data\" of the vault answer is not an object"));
    }
    const auto object = data.toObject();
    const auto vault = object.value(QStringLiteral("vault"));
    if (vault.isUndefined() || vault.isNull()) {
        return std::nullopt;
    }
    if (!vault.isObject()) {
        throw JsonTypeException(QStringLiteral("\"vault\" of the vault answer is not an object"));
    }
    VaultSnapshot snapshot;
    snapshot.kcv = requiredText(vault.toObject(), QStringLiteral("kcv"), QStringLiteral("vault"));
    requiredNumber(vault.toObject(), QStringLiteral("version"), QStringLiteral("vault"));
    const auto entries = object.value(QStringLiteral("entries"));
    if (entries.isUndefined() || entries.isNull()) {
        return snapshot;
    }
    if (!entries.isArray()) {
        throw JsonTypeException(QStringLiteral("\"entries\" of the vault answer is not a list"));
    }
    const auto list = entries.toArray();
    for (const auto& entry : list) {
        if (!entry.isObject()) {
            throw JsonTypeException(QStringLiteral("a vault entry is not an object"));
        }
        snapshot.entries.append({requiredText(entry.toObject(), QStringLiteral("id"), QStringLiteral("vault entry")),
                                 requiredText(entry.toObject(), QStringLiteral("blob"), QStringLiteral("vault entry"))});
    }
    return snapshot;
}

} // namespace

PlatformVaultApi::PlatformVaultApi(std::shared_ptr<PlatformApi> platform)
    : m_platform(std::move(platform))
{
}

QCoro::Task<std::optional<VaultSnapshot>> PlatformVaultApi::fetchVault()
{
    const auto data = co_await m_platform->fetchVault();
    co_return snapshotOf(data);
}

QCoro::Task<void> PlatformVaultApi::createVault(QString kcv)
{
    co_await m_platform->createVault(std::move(kcv));
}

QCoro::Task<void> PlatformVaultApi::deleteVault()
{
    co_await m_platform->deleteVault();
}

QCoro::Task<void> PlatformVaultApi::putEntry(QString entryId, QString blob)
{
    co_await m_platform->putVaultEntry(std::move(entryId), std::move(blob));
}

QCoro::Task<void> PlatformVaultApi::deleteEntry(QString entryId)
{
    co_await m_platform->deleteVaultEntry(std::move(entryId));
}

} // namespace ostrel
