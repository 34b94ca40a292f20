#pragma once

#include "features/vault/domain/vault_codec.h"
#include "features/vault/domain/vault_keys.h"
#include "features/vault/domain/vault_secret.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

namespace ostrel::testing {

// The platform's answer to "GET /api/v1/vault" for the vault of `phrase`,
// holding `entries` sealed with its key.
inline std::string vaultAnswer(const QString& phrase, const std::vector<VaultSecret>& entries)
{
    const auto keys = VaultKeys::derive(phrase);
    const VaultCodec codec(keys);
    QJsonArray sealed;
    for (const auto& secret : entries) {
        sealed.append(QJsonObject{{"id", secret.key}, {"blob", codec.seal(secret.key, secret.toJson())}});
    }
    const QJsonObject data{{"vault", QJsonObject{{"kcv", keys.makeKcv()}, {"version", 1}}}, {"entries", sealed}};
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace ostrel::testing
