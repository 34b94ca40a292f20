#pragma once

#include "core/net/http_client.h"
#include "core/net/token_function.h"

#include <memory>

namespace ostrel {

// Requests to a REST API that authenticates with an OAuth bearer token and
// takes JSON bodies, over a shared HTTP client. The token is asked for anew
// before each request. Redirects are never followed: a 3xx is the answer.
class BearerJsonClient {
public:
    // `fixedHeaders` go out with every request.
    BearerJsonClient(std::shared_ptr<HttpClient> http, TokenFunction token,
                     QList<QPair<QByteArray, QByteArray>> fixedHeaders = {});

    // `jsonBody` absent: the request has no content and no content type.
    // `maxResponseBytes` absent: the HTTP client's limit for an answer.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody = std::nullopt,
                                   std::optional<qint64> maxResponseBytes = std::nullopt);

    // send() for a request that hands a message over for delivery: it goes
    // out at most once, and a transport failure after it went out says the
    // message may have been delivered. A failure to get the token says
    // nothing of the kind.
    QCoro::Task<HttpResponse> deliver(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody = std::nullopt);

private:
    QCoro::Task<HttpRequest> authorised(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody);

    std::shared_ptr<HttpClient> m_http;
    TokenFunction m_token;
    QList<QPair<QByteArray, QByteArray>> m_fixedHeaders;
};

} // namespace ostrel
