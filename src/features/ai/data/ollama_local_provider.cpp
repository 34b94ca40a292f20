#include "features/ai/data/ollama_local_provider.h"

#include "core/errors/http_status_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/errors/network_exception.h"
#include "core/json/compact_json.h"
#include "core/json/json_fields.h"
#include "core/net/utf8_line_reader.h"


#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

QString respondedWith(int status)
{
    return QStringLiteral("Ollama responded with %1.").arg(status);
}

} // namespace

std::optional<OllamaLine> parseOllamaLine(const QString& text)
{
    const QString line = text.trimmed();
    if (line.isEmpty()) {
        return std::nullopt;
    }
    const auto value = parseJsonValue(line.toUtf8(), QStringLiteral("a line of the local model's answer"));
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        throw JsonTypeException(QStringLiteral("a line of the local model's answer is not a JSON object"));
    }
    const auto object = value->toObject();
    OllamaLine result;
    const auto response = presentText(object, QStringLiteral("response"), QStringLiteral("local model's answer"));
    if (response && !response->isEmpty()) {
        result.delta = LocalDelta{*response};
    }
    result.done = object.value(QStringLiteral("done")).toBool(false);
    return result;
}

OllamaLocalProvider::OllamaLocalProvider(std::shared_ptr<HttpClient> http, QString endpoint)
    : m_http(std::move(http))
    , m_endpoint(std::move(endpoint))
{
}

QCoro::AsyncGenerator<LocalGenerationEvent> OllamaLocalProvider::generate(LocalGenerationRequest request)
{
    nlohmann::ordered_json body;
    body["model"] = request.model.toStdString();
    body["system"] = request.system.toStdString();
    body["prompt"] = request.prompt.toStdString();
    body["stream"] = true;
    body["options"]["num_predict"] = request.numPredict;
    HttpRequest post{.method = QByteArrayLiteral("POST"), .url = QUrl(m_endpoint + QStringLiteral("/api/generate")),
                     .body = compactJson(body)};
    post.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    post.timeLimit = kStallLimit;
    // A redirect could take the text off this machine.
    post.redirects = RedirectRule::never;
    post.streamStatus = 200;

    auto pieces = m_http->stream(std::move(post), std::make_shared<AbortHandle>());
    Utf8LineReader lines;
    std::optional<int> refusedWith;
    try {
        auto piece = co_await pieces.begin();
        while (piece != pieces.end()) {
            for (const auto& line : lines.feed(*piece)) {
                const auto parsed = parseOllamaLine(line);
                if (parsed && parsed->delta) {
                    LocalGenerationEvent delta = *parsed->delta;
                    co_yield delta;
                }
                if (parsed && parsed->done) {
                    // The rest of the answer is not read.
                    LocalGenerationEvent completed = LocalCompleted{};
                    co_yield completed;
                    co_return;
                }
            }
            co_await ++piece;
        }
    } catch (const HttpStatusException& refused) {
        refusedWith = refused.status();
    }
    // Events are built in locals: g++ 12 destroys a temporary in a co_yield
    // operand before the reader has taken it.
    if (refusedWith) {
        LocalGenerationEvent failed = LocalFailed{respondedWith(*refusedWith)};
        co_yield failed;
        co_return;
    }
    if (const auto last = lines.finish()) {
        const auto parsed = parseOllamaLine(*last);
        if (parsed && parsed->delta) {
            LocalGenerationEvent delta = *parsed->delta;
            co_yield delta;
        }
    }
    LocalGenerationEvent completed = LocalCompleted{};
    co_yield completed;
}

QCoro::Task<ProviderConnectionResult> OllamaLocalProvider::testConnection()
{
    HttpRequest request{.method = QByteArrayLiteral("GET"),
                        .url = QUrl(m_endpoint + QStringLiteral("/api/tags")),
                        .redirects = RedirectRule::never};
    std::optional<QString> unreachable;
    int status = 0;
    try {
        const auto response = co_await m_http->send(std::move(request));
        status = response.status;
    } catch (const NetworkException& failure) {
        unreachable = QStringLiteral("Cannot reach Ollama: ") + failure.message();
    }
    if (unreachable) {
        co_return ProviderConnectionResult{.ok = false, .message = unreachable};
    }
    if (status == 200) {
        co_return ProviderConnectionResult{.ok = true};
    }
    co_return ProviderConnectionResult{.ok = false, .message = respondedWith(status)};
}

QCoro::Task<ProviderConnectionResult> testConnectionOf(std::shared_ptr<OllamaLocalProvider> provider)
{
    co_return co_await provider->testConnection();
}

} // namespace ostrel
