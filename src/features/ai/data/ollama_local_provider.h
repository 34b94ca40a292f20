#pragma once

#include "core/net/http_client.h"
#include "features/ai/domain/local_inference.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace ostrel {

// One line of Ollama's streamed answer: its text, if any, and whether it is
// the last. Nothing for a line that is blank or not JSON; JsonTypeException
// for JSON that is not an object or whose "response" is not text.
struct OllamaLine {
    std::optional<LocalDelta> delta;
    bool done = false;
};
std::optional<OllamaLine> parseOllamaLine(const QString& line);

// Text generation on an Ollama server at the endpoint the user configured,
// used exactly as stored (paths are appended to it as text).
class OllamaLocalProvider {
public:
    // Loading a large model may take a while before its first word.
    static constexpr std::chrono::seconds kStallLimit{120};

    OllamaLocalProvider(std::shared_ptr<HttpClient> http, QString endpoint);

    // Sent when the reader first asks. A status other than 200 gives one
    // LocalFailed; a stream without a "done" line still ends with
    // LocalCompleted; transport failures reach the reader.
    QCoro::AsyncGenerator<LocalGenerationEvent> generate(LocalGenerationRequest request);
    // Never raises for a server that cannot be reached.
    QCoro::Task<ProviderConnectionResult> testConnection();

private:
    std::shared_ptr<HttpClient> m_http;
    QString m_endpoint;
};

// testConnection() of a provider made for that one test, kept alive until
// the answer is in.
QCoro::Task<ProviderConnectionResult> testConnectionOf(std::shared_ptr<OllamaLocalProvider> provider);

} // namespace ostrel
