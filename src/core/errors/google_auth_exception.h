#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// Every credential problem of a mail account (OAuth and IMAP alike).
class GoogleAuthException : public PrefixedException {
public:
    explicit GoogleAuthException(QString message)
        : PrefixedException(QStringLiteral("GoogleAuthException"), std::move(message))
    {
    }
};

} // namespace ostrel
