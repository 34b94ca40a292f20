#pragma once

#include "core/errors/http_status_exception.h"

namespace ostrel {

class GraphApiException : public HttpStatusException {
public:
    GraphApiException(int status, QString message)
        : HttpStatusException(QStringLiteral("GraphApiException"), status, std::move(message))
    {
    }
};

} // namespace ostrel
