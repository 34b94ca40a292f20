#include "core/net/api_error_envelope.h"

#include "core/json/json_document.h"

#include <QJsonObject>

namespace ostrel {

ApiException apiExceptionFrom(const QByteArray& body, const QString& defaultCode, const QString& defaultMessage)
{
    const auto error = parseJsonDocument(body).object().value(QStringLiteral("error")).toObject();
    const auto code = error.value(QStringLiteral("code"));
    const auto message = error.value(QStringLiteral("message"));
    return ApiException(code.isString() ? code.toString() : defaultCode,
                        message.isString() ? message.toString() : defaultMessage);
}

} // namespace ostrel
