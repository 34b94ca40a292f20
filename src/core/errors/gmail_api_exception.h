#pragma once

#include "core/errors/http_status_exception.h"

namespace ostrel {

class GmailApiException : public HttpStatusException {
public:
    GmailApiException(int status, QString message)
        : HttpStatusException(QStringLiteral("GmailApiException"), status, std::move(message))
    {
    }
};

} // namespace ostrel
