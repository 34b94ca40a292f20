#include "features/mail/data/mime/gmime_runtime.h"

#include <gmime/gmime.h>

#include <mutex>

namespace ostrel {

void ensureGMimeInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace ostrel
