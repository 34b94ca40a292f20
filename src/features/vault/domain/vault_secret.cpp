#include "features/vault/domain/vault_secret.h"

#include "core/json/compact_json.h"
#include "core/json/json_fields.h"

#include <nlohmann/json.hpp>

namespace ostrel {

QString VaultSecret::toJson() const
{
    nlohmann::ordered_json json;
    json["v"] = 1;
    json["kind"] = kind.toStdString();
    json["account"] = account.toStdString();
    json["providerType"] = providerType.toStdString();
    json["secret"] = secret.toStdString();
    return QString::fromUtf8(compactJson(json));
}

VaultSecret VaultSecret::fromJson(QString key, const QJsonObject& object)
{
    const auto text = [&object](const char* member) {
        return optionalText(object, QLatin1String(member)).value_or(QString());
    };
    return VaultSecret{
        .key = std::move(key),
        .kind = text("kind"),
        .account = text("account"),
        .providerType = text("providerType"),
        .secret = text("secret"),
    };
}

} // namespace ostrel
