#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

namespace ostrel {

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Absent: no content (methods other than GET and HEAD still send a
    // zero length).
    std::optional<QByteArray> body;
};

} // namespace ostrel
