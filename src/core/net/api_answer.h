#pragma once

#include "core/json/json_fields.h"
#include "core/net/api_error_message.h"
#include "core/net/http_response.h"

#include <QJsonObject>
#include <QString>

namespace ostrel {

// The JSON object of a 2xx answer from a Google- or Microsoft-style REST API;
// an empty body (202, 204) is an empty object, any other body that is not an
// object raises JsonTypeException naming `what`. Any other status raises
// StatusException(status, the body's "error"."message", or `fallbackMessage`
// when it has none).
template <typename StatusException>
QJsonObject ensureApiAnswer(const HttpResponse& response, const QString& fallbackMessage, const QString& what)
{
    if (!response.isSuccess()) {
        throw StatusException(response.status, apiErrorMessage(response.body).value_or(fallbackMessage));
    }
    return parseJsonObject(response.body, what);
}

} // namespace ostrel
