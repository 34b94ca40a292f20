#pragma once

#include "core/net/abort_handle.h"
#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace ostrel {

// Awaitable requests over Qt's HTTP stack, all through one network access
// manager so connections and TLS sessions are reused. Make one per thread and
// share it (the object graph holds the UI thread's); it must be used on the
// thread that made it and outlive the requests it carries.
//
// Every status comes back as it arrived; only a request that got no HTTP
// response at all (refused, DNS, TLS, no progress within its time limit,
// cancelled) raises NetworkException, which says whether the request had left.
// So does an answer longer than the request allows, or one that does not end
// within the request's total time limit.
class HttpClient {
public:
    static constexpr std::chrono::seconds kDefaultTimeLimit{30};
    static constexpr std::chrono::minutes kDefaultTotalTimeLimit{10};
    // Room for any JSON answer or page of a listing.
    static constexpr qint64 kDefaultMaxResponseBytes = qint64(16) * 1024 * 1024;

    explicit HttpClient(std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // The response body piece by piece as it arrives. A status other than
    // 2xx (or than the request's `streamStatus`) raises HttpStatusException
    // with the whole body before anything is yielded; a transport failure raises NetworkException. After
    // `abort->abort()` (or when the reader drops the generator) the
    // connection is closed and the stream ends without an error.
    QCoro::AsyncGenerator<QByteArray> stream(HttpRequest request, std::shared_ptr<AbortHandle> abort);

private:
    class Exchange;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace ostrel
