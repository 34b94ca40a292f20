#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

namespace ostrel {

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Absent: no content (methods other than GET and HEAD still send a
    // zero length).
    std::optional<QByteArray> body;
    // How long the request may go without any progress (connecting, sending,
    // receiving) before it fails; absent: the client's default.
    std::optional<std::chrono::milliseconds> timeLimit;
    // Goes out at most once. Qt itself sends a request again on a new
    // connection when the first one closed before any answer, although the
    // server may have acted on it; such a request fails instead.
    bool sendOnce = false;
    // Credentials stay with their origin: a redirect to another scheme, host
    // or port is not followed, and its 3xx comes back as the answer.
    bool sameOriginRedirectsOnly = false;
    // A streamed answer must have exactly this status to be read as a
    // stream; absent: any 2xx.
    std::optional<int> streamStatus;
};

} // namespace ostrel
