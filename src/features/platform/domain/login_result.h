#pragma once

#include <QString>

namespace ostrel {

// A successful platform sign-in: the session's bearer token.
struct LoginResult {
    QString token;
};

} // namespace ostrel
