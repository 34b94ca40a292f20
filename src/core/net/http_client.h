#pragma once

#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace ostrel {

// Awaitable requests over Qt's HTTP stack. Every status comes back as it
// arrived; only a request that got no HTTP response at all (refused, DNS,
// TLS, cancelled) raises NetworkException. Lives on the thread that made it.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace ostrel
