#pragma once

#include "core/errors/retry_advice.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace ostrel {

// Base of every failure the product raises. Its text is the one line shown to
// the user inside error lines, so what() returns exactly that. Its retry
// advice says whether trying again may work and whether a failed send may
// still have been delivered; by default neither.
class OstrelException : public std::exception {
public:
    explicit OstrelException(QString text, RetryAdvice advice = {})
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
        , m_advice(advice)
    {
    }

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    const RetryAdvice& retryAdvice() const noexcept { return m_advice; }
    bool isTransient() const noexcept { return m_advice.transient; }
    bool mayHaveBeenDelivered() const noexcept { return m_advice.mayHaveBeenDelivered; }

private:
    QString m_text;
    QByteArray m_utf8;
    RetryAdvice m_advice;
};

} // namespace ostrel
