#include "features/mail/data/mime/attachment_media_type.h"

#include <QMimeDatabase>

namespace ostrel {

QString mediaTypeForFileName(const QString& fileName)
{
    static const QString fallback = QStringLiteral("application/octet-stream");
    const auto dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1) {
        return fallback;
    }
    const auto extension = fileName.mid(dot + 1).toLower();
    // Only the last extension counts ("x.tar.gz" is gzip), so the table is
    // asked about a neutral name carrying just that extension.
    const auto matches = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (matches.isEmpty() || !matches.first().isValid()) {
        return fallback;
    }
    return matches.first().name();
}

} // namespace ostrel
