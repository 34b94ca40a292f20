#include "features/mail/data/mime/mime_part_walker.h"

namespace ostrel {

void MimePartWalker::forEachLeaf(GMimeObject* body, const Visitor& visit)
{
    if (body != nullptr) {
        walk(body, QString(), 0, visit);
    }
}

void MimePartWalker::walk(GMimeObject* object, const QString& partId, int depth, const Visitor& visit)
{
    if (!GMIME_IS_MULTIPART(object)) {
        visit(partId.isEmpty() ? QStringLiteral("1") : partId, object);
        return;
    }
    if (depth >= kMaxDepth) {
        return;
    }
    auto* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int index = 0; index < count; ++index) {
        const auto number = QString::number(index + 1);
        walk(g_mime_multipart_get_part(multipart, index), partId.isEmpty() ? number : partId + u'.' + number,
             depth + 1, visit);
    }
}

} // namespace ostrel
