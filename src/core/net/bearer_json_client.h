#pragma once

#include "core/net/http_client.h"
#include "core/net/token_function.h"

namespace ostrel {

// Requests to a REST API that authenticates with an OAuth bearer token and
// takes JSON bodies. The token is asked for anew before each request.
class BearerJsonClient {
public:
    explicit BearerJsonClient(TokenFunction token);

    // `jsonBody` absent: the request has no content and no content type.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody = std::nullopt);

private:
    TokenFunction m_token;
    HttpClient m_http;
};

} // namespace ostrel
