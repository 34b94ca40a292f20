#pragma once

#include "core/errors/prefixed_exception.h"

namespace ostrel {

// A failed SQL statement or an undecodable stored value; `code` is SQLite's
// primary result code (0 when the failure is not SQLite's own).
class DatabaseException : public PrefixedException {
public:
    DatabaseException(int code, QString message)
        : PrefixedException(QStringLiteral("DatabaseException"), std::move(message))
        , m_code(code)
    {
    }

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

} // namespace ostrel
