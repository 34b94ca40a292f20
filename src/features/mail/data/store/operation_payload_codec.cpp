#include "features/mail/data/store/operation_payload_codec.h"
#include "core/json/json_text.h"

#include "core/errors/database_exception.h"

#include <nlohmann/json.hpp>

namespace ostrel {

using Json = nlohmann::ordered_json;

QString encodeOperationPayload(const QVariantMap& payload)
{
    auto json = Json::object();
    for (auto entry = payload.cbegin(); entry != payload.cend(); ++entry) {
        json[entry.key().toStdString()] = entry.value().toString().toStdString();
    }
    return QString::fromStdString(json.dump());
}

QVariantMap decodeOperationPayload(const QString& text)
{
    const auto json = parseJsonText(text.toStdString());
    if (!json.is_object()) {
        throw DatabaseException(0, QStringLiteral("A stored operation payload is not a JSON object."));
    }
    QVariantMap payload;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) {
            throw DatabaseException(0, QStringLiteral("The stored operation payload value \"%1\" is not text.")
                                           .arg(QString::fromStdString(key)));
        }
        payload.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return payload;
}

} // namespace ostrel
