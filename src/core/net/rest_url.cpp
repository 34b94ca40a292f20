#include "core/net/rest_url.h"

namespace ostrel {

QUrl restUrl(const QUrl& base, const QStringList& segments, const QUrlQuery& query)
{
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    for (const auto& segment : segments) {
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    QUrl url = base;
    url.setPath(path, QUrl::StrictMode);
    url.setQuery(query);
    return url;
}

} // namespace ostrel
