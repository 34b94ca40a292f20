#include "core/net/bearer_json_client.h"

#include "core/errors/network_exception.h"

namespace ostrel {

BearerJsonClient::BearerJsonClient(std::shared_ptr<HttpClient> http, TokenFunction token,
                                   QList<QPair<QByteArray, QByteArray>> fixedHeaders)
    : m_http(std::move(http))
    , m_token(std::move(token))
    , m_fixedHeaders(std::move(fixedHeaders))
{
}

QCoro::Task<HttpResponse> BearerJsonClient::send(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody,
                                                 std::optional<qint64> maxResponseBytes)
{
    auto request = co_await authorised(std::move(method), std::move(url), std::move(jsonBody));
    request.maxResponseBytes = maxResponseBytes;
    co_return co_await m_http->send(std::move(request));
}

QCoro::Task<HttpResponse> BearerJsonClient::deliver(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody)
{
    auto request = co_await authorised(std::move(method), std::move(url), std::move(jsonBody));
    request.sendOnce = true;
    try {
        co_return co_await m_http->send(std::move(request));
    } catch (const NetworkException& failure) {
        throw failure.ofDelivery();
    }
}

QCoro::Task<HttpRequest> BearerJsonClient::authorised(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody)
{
    const QString token = co_await m_token();
    HttpRequest request{.method = std::move(method), .url = std::move(url)};
    // A redirect would carry the token to whatever address it names.
    request.redirects = RedirectRule::never;
    request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
    request.headers.append(m_fixedHeaders);
    if (jsonBody) {
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = std::move(jsonBody);
    }
    co_return request;
}

} // namespace ostrel
