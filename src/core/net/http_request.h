#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

namespace ostrel {

enum class RedirectRule {
    // Followed, except from https to http.
    follow,
    // Followed only within the request's scheme, host and port.
    sameOrigin,
    // Never followed: the 3xx comes back as the answer, for the caller to
    // judge as the failure it is.
    never,
};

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
    // How long the whole exchange may take, however steadily the answer
    // trickles in; absent: the client's default.
    std::optional<std::chrono::milliseconds> totalTimeLimit;
    // The longest answer that is read; a longer one (by its stated length or
    // by what arrived) fails the request. Absent: the client's default.
    std::optional<qint64> maxResponseBytes;
    // Goes out at most once. Qt itself sends a request again on a new
    // connection when the first one closed before any answer, although the
    // server may have acted on it; such a request fails instead.
    bool sendOnce = false;
    // What a redirect (3xx) does. Credentials stay with their origin.
    RedirectRule redirects = RedirectRule::follow;
    // A streamed answer must have exactly this status to be read as a
    // stream; absent: any 2xx.
    std::optional<int> streamStatus;
};

} // namespace ostrel
