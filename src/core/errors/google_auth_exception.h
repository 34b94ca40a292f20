#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// Every credential problem of a mail account (OAuth and IMAP alike).
class GoogleAuthException : public PrefixedException {
public:
    explicit GoogleAuthException(QString message, RetryAdvice advice = {})
        : PrefixedException(QStringLiteral("GoogleAuthException"), std::move(message), advice)
    {
    }
};

} // namespace ostrel
