#include "core/desktop/download_mark.h"

namespace ostrel {

// No mark is known to this build's platform.
bool markAsDownloaded(const QString&, const QString&)
{
    return false;
}

} // namespace ostrel
