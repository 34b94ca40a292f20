#pragma once

#include <QString>

namespace ostrel {

// How this device is named when it signs in to the platform service:
// "Ostrel on windows" on Windows, elsewhere "Ostrel on " and the kernel's
// name ("Ostrel on linux", "Ostrel on darwin"), so the user's list of
// devices says what each one runs.
QString signInDeviceName();

} // namespace ostrel
