#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A REST call answered with an unsuccessful status: "<Kind>(<status>): <message>",
// the status being 0 when the response carried none. An answer says the
// request was judged, so it never leaves a send in doubt; it is transient
// when the status says so.
class HttpStatusException : public OstrelException {
public:
    HttpStatusException(const QString& kind, int status, QString message, QByteArray body = {})
        : OstrelException(QStringLiteral("%1(%2): %3").arg(kind).arg(status).arg(message),
                          RetryAdvice{.transient = isTransientStatus(status)})
        , m_status(status)
        , m_message(std::move(message))
        , m_body(std::move(body))
    {
    }

    int status() const noexcept { return m_status; }
    const QString& message() const noexcept { return m_message; }
    // The answer's whole body, for callers that read their own error format.
    const QByteArray& body() const noexcept { return m_body; }

    // Request Timeout, Too Many Requests and every server-side failure (5xx)
    // may go away by themselves (RFC 9110 section 15.6, RFC 6585 section 4);
    // any other 4xx needs a different request.
    static constexpr bool isTransientStatus(int status) { return status == 408 || status == 429 || status >= 500; }

private:
    int m_status;
    QString m_message;
    QByteArray m_body;
};

} // namespace ostrel
