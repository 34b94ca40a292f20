#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A REST call answered with an unsuccessful status: "<Kind>(<status>): <message>",
// the status being 0 when the response carried none.
class HttpStatusException : public OstrelException {
public:
    HttpStatusException(const QString& kind, int status, QString message)
        : OstrelException(QStringLiteral("%1(%2): %3").arg(kind).arg(status).arg(message))
        , m_status(status)
        , m_message(std::move(message))
    {
    }

    int status() const noexcept { return m_status; }
    const QString& message() const noexcept { return m_message; }

private:
    int m_status;
    QString m_message;
};

} // namespace ostrel
