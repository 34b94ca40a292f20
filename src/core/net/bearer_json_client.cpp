#include "core/net/bearer_json_client.h"

namespace ostrel {

BearerJsonClient::BearerJsonClient(TokenFunction token)
    : m_token(std::move(token))
{
}

QCoro::Task<HttpResponse> BearerJsonClient::send(QByteArray method, QUrl url, std::optional<QByteArray> jsonBody)
{
    const QString token = co_await m_token();
    HttpRequest request{.method = std::move(method), .url = std::move(url)};
    request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
    if (jsonBody) {
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = std::move(jsonBody);
    }
    co_return co_await m_http.send(std::move(request));
}

} // namespace ostrel
