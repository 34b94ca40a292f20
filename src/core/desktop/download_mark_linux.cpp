#include "core/desktop/download_mark.h"

#include <QFile>
#include <sys/xattr.h>

namespace ostrel {

bool markAsDownloaded(const QString& path, const QString& senderAddress)
{
    // https://www.freedesktop.org/wiki/CommonExtendedAttributes/ names this
    // attribute for files saved from mail. Many file systems (older tmpfs,
    // FAT, network shares) refuse user attributes: the file stays unmarked.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray sender = senderAddress.toUtf8();
    return setxattr(file.constData(), "user.xdg.origin.email.from", sender.constData(),
               static_cast<size_t>(sender.size()), 0)
        == 0;
}

} // namespace ostrel
