#pragma once

#include <QString>

namespace ostrel {

// The size shown on an attachment chip: nothing for 0 or less, bytes below
// 1024 ("512B"), whole kilobytes rounded half away from zero below 1 MiB
// ("2KB"), megabytes with one decimal from there ("3.4MB").
QString attachmentSizeText(qint64 sizeBytes);

} // namespace ostrel
