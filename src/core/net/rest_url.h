#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace ostrel {

// Builds `base` + "/" + each segment, every segment percent-encoded on its own
// so that an id can never add path levels or a query.
QUrl restUrl(const QUrl& base, const QStringList& segments, const QUrlQuery& query = {});

} // namespace ostrel
