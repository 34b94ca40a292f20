#include "features/ai/data/intelligence_api.h"

#include "core/errors/http_status_exception.h"
#include "core/errors/request_cancelled.h"
#include "core/json/compact_json.h"
#include "core/net/api_error_envelope.h"
#include "core/net/rest_url.h"
#include "core/net/service_address.h"
#include "core/net/service_urls.h"
#include "core/net/utf8_line_reader.h"
#include "features/ai/data/sse_parser.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

constexpr int kStreamStatus = 200;

nlohmann::ordered_json providerJson(const PersonalProvider& provider)
{
    nlohmann::ordered_json json;
    json["mode"] = "personal";
    json["provider"] = provider.provider.toStdString();
    json["api_key"] = provider.apiKey.toStdString();
    return json;
}

} // namespace

QUrl IntelligenceApi::defaultBaseUrl()
{
    return QUrl(QString::fromUtf8(service_urls::intelligence));
}

IntelligenceApi::IntelligenceApi(std::shared_ptr<HttpClient> http, QUrl baseUrl, std::chrono::milliseconds stallLimit)
    : m_http(std::move(http))
    , m_baseUrl(std::move(baseUrl))
    , m_stallLimit(stallLimit)
{
    // The user's text and keys go there.
    requireSecureServiceAddress(QStringLiteral("The AI service"), m_baseUrl);
}

QCoro::AsyncGenerator<SseEvent> IntelligenceApi::improveWriting(QString accessToken,
                                                                std::shared_ptr<AbortHandle> cancel,
                                                                std::optional<PersonalProvider> provider,
                                                                QString content)
{
    nlohmann::ordered_json body;
    body["content"] = content.toStdString();
    body["preferences"] = nlohmann::ordered_json::object();
    if (provider) {
        body["provider"] = providerJson(*provider);
    }
    return events(QStringLiteral("rewrite"), std::move(accessToken), std::move(cancel), compactJson(body));
}

QCoro::AsyncGenerator<SseEvent> IntelligenceApi::compose(QString accessToken, std::shared_ptr<AbortHandle> cancel,
                                                         QString instruction, std::optional<PersonalProvider> provider,
                                                         QString content)
{
    nlohmann::ordered_json body;
    body["content"] = content.toStdString();
    body["instruction"] = instruction.toStdString();
    if (provider) {
        body["provider"] = providerJson(*provider);
    }
    return events(QStringLiteral("compose"), std::move(accessToken), std::move(cancel), compactJson(body));
}

QCoro::AsyncGenerator<SseEvent> IntelligenceApi::events(QString path, QString accessToken,
                                                        std::shared_ptr<AbortHandle> cancel, QByteArray body)
{
    const QStringList segments{QStringLiteral("v1"), QStringLiteral("ai"), path};
    HttpRequest request{.method = QByteArrayLiteral("POST"), .url = restUrl(m_baseUrl, segments), .body = body};
    request.headers = {
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toUtf8()},
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream")},
    };
    request.timeLimit = m_stallLimit;
    request.redirects = RedirectRule::sameOrigin;
    request.streamStatus = kStreamStatus;

    auto pieces = m_http->stream(std::move(request), cancel);
    Utf8LineReader lines;
    SseParser parser;
    try {
        auto piece = co_await pieces.begin();
        while (piece != pieces.end()) {
            for (const auto& line : lines.feed(*piece)) {
                if (auto event = parser.line(line)) {
                    co_yield std::move(*event);
                }
            }
            co_await ++piece;
        }
    } catch (const HttpStatusException& refused) {
        throw apiExceptionFrom(refused.body(), QStringLiteral("provider_error"), QStringLiteral("The AI request failed."));
    }
    if (cancel->isAborted()) {
        throw RequestCancelled();
    }
    if (const auto last = lines.finish()) {
        if (auto event = parser.line(*last)) {
            co_yield std::move(*event);
        }
    }
    if (auto event = parser.end()) {
        co_yield std::move(*event);
    }
}

} // namespace ostrel
