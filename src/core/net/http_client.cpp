#include "core/net/http_client.h"

#include "core/errors/network_exception.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ostrel {
namespace {

// The awaiting coroutine resumes inside the reply's finished() signal, so the
// reply must not be deleted synchronously there.
struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object != nullptr) {
            object->deleteLater();
        }
    }
};

} // namespace

HttpClient::HttpClient()
    : m_network(std::make_unique<QNetworkAccessManager>())
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : std::as_const(request.headers)) {
        networkRequest.setRawHeader(name, value);
    }
    // A POST or PATCH without content still states its length (0): Qt would
    // send neither a length nor a body, and servers then wait for one or
    // answer 411 Length Required (RFC 9110 section 8.6).
    const bool needsLength = request.method != "GET" && request.method != "HEAD";
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body || needsLength
            ? m_network->sendCustomRequest(networkRequest, request.method, request.body.value_or(QByteArray()))
            : m_network->sendCustomRequest(networkRequest, request.method));
    co_await reply.get();

    // A status attribute exists exactly when an HTTP response arrived; 4xx and
    // 5xx also set error(), but they are answers the caller judges.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw NetworkException(reply->errorString());
    }
    co_return HttpResponse{.status = status.toInt(), .body = reply->readAll()};
}

} // namespace ostrel
