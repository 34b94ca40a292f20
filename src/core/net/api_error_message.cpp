#include "core/net/api_error_message.h"

#include "core/json/json_document.h"

#include <QJsonObject>

namespace ostrel {

std::optional<QString> apiErrorMessage(const QByteArray& body)
{
    const auto message = parseJsonDocument(body).object().value(QStringLiteral("error")).toObject().value(
        QStringLiteral("message"));
    return message.isString() ? std::optional(message.toString()) : std::nullopt;
}

} // namespace ostrel
