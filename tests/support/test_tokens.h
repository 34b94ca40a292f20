#pragma once

#include "core/net/token_function.h"

namespace ostrel::testing {

// Hands out "token-1", "token-2", … so a test sees that the token is asked
// for anew before every request.
class CountingTokens {
public:
    TokenFunction function()
    {
        return [this] { return next(); };
    }
    int asked() const { return m_asked; }

private:
    QCoro::Task<QString> next()
    {
        ++m_asked;
        co_return QStringLiteral("token-%1").arg(m_asked);
    }

    int m_asked = 0;
};

} // namespace ostrel::testing
