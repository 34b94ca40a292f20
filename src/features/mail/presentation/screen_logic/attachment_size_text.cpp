#include "features/mail/presentation/screen_logic/attachment_size_text.h"

#include <cmath>

namespace ostrel {

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1024 * 1024;

} // namespace

QString attachmentSizeText(qint64 sizeBytes)
{
    if (sizeBytes <= 0) {
        return {};
    }
    if (sizeBytes < kKilobyte) {
        return QString::number(sizeBytes) + QStringLiteral("B");
    }
    if (sizeBytes < kMegabyte) {
        // std::round rounds halves away from zero.
        return QString::number(static_cast<qint64>(std::round(static_cast<double>(sizeBytes) / kKilobyte)))
            + QStringLiteral("KB");
    }
    return QString::number(static_cast<double>(sizeBytes) / kMegabyte, 'f', 1) + QStringLiteral("MB");
}

} // namespace ostrel
