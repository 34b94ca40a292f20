#pragma once

#include "core/net/abort_handle.h"
#include "core/net/http_client.h"
#include "features/ai/domain/provider_credentials.h"
#include "features/ai/domain/sse_event.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel {

// The client of the hosted AI service. Each request is a lazily started
// sequence of events: it is sent when the reader first asks, and its answer
// is read and parsed as it arrives, one event at a time. A status other than
// 200 raises ApiException ("provider_error", "The AI request failed." when
// the body says nothing); aborting the handle ends the sequence with
// RequestCancelled; a stream that sends nothing for the stall limit ends
// with NetworkException instead of waiting for ever. The access token goes
// only to the base URL: redirects to another origin are not followed.
class IntelligenceApi {
public:
    static constexpr std::chrono::seconds kStallLimit{60};

    // The build setting OSTREL_INTELLIGENCE_URL.
    static QUrl defaultBaseUrl();

    explicit IntelligenceApi(std::shared_ptr<HttpClient> http, QUrl baseUrl = defaultBaseUrl(),
                             std::chrono::milliseconds stallLimit = kStallLimit);

    QCoro::AsyncGenerator<SseEvent> improveWriting(QString accessToken, std::shared_ptr<AbortHandle> cancel,
                                                   std::optional<PersonalProvider> provider, QString content);
    QCoro::AsyncGenerator<SseEvent> compose(QString accessToken, std::shared_ptr<AbortHandle> cancel,
                                            QString instruction, std::optional<PersonalProvider> provider,
                                            QString content);

private:
    QCoro::AsyncGenerator<SseEvent> events(QString path, QString accessToken, std::shared_ptr<AbortHandle> cancel,
                                           QByteArray body);

    std::shared_ptr<HttpClient> m_http;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_stallLimit;
};

} // namespace ostrel
