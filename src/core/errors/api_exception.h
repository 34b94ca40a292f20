#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// An unsuccessful answer of the platform or hosted AI service, carrying the
// service's error code ("internal_error" when it gave none).
class ApiException : public OstrelException {
public:
    ApiException(QString code, QString message)
        : OstrelException(QStringLiteral("ApiException(%1): %2").arg(code, message))
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }

    const QString& code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_code;
    QString m_message;
};

} // namespace ostrel
