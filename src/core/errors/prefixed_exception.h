#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A failure whose text form is "<Kind>: <message>".
class PrefixedException : public OstrelException {
public:
    PrefixedException(const QString& kind, QString message, RetryAdvice advice = {})
        : OstrelException(kind + QStringLiteral(": ") + message, advice)
        , m_message(std::move(message))
    {
    }

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace ostrel
