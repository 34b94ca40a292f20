#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// No HTTP response arrived at all: refused connection, DNS, TLS, a time limit,
// cancelled. The message is the HTTP stack's own description of the failure
// (or which time limit ran out). `requestSent` is false only when the request
// certainly never left (the connection could not be made); after that the
// server may have acted on it without anyone hearing its answer.
class NetworkException : public PrefixedException {
public:
    explicit NetworkException(QString message, RetryAdvice advice = {.transient = true}, bool requestSent = false)
        : PrefixedException(QStringLiteral("NetworkException"), std::move(message), advice)
        , m_requestSent(requestSent)
    {
    }

    bool requestSent() const noexcept { return m_requestSent; }

    // The same failure of a request that handed a message over: when the
    // request went out, the message may have been delivered.
    NetworkException ofDelivery() const
    {
        RetryAdvice advice = retryAdvice();
        advice.mayHaveBeenDelivered = m_requestSent;
        return NetworkException(message(), advice, m_requestSent);
    }

private:
    bool m_requestSent;
};

} // namespace ostrel
