#pragma once

#include <QtGlobal>

namespace ostrel {

// Every conversion to local time asks the C library for the time zone
// again, and without TZ in the environment it checks /etc/localtime each
// time: a file-system call per date, which listing thousands of stored
// messages pays thousands of times. Naming that file in TZ (when TZ is not
// set) makes the library read it once. A change of the system's time zone
// is then seen at the next start. Call it first in main, before any thread
// exists.
inline void readLocalTimeZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
}

} // namespace ostrel
