#include "features/settings/presentation/sign_in_device_name.h"

#include <QSysInfo>

namespace ostrel {

QString signInDeviceName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Ostrel on windows");
#else
    return QStringLiteral("Ostrel on ") + QSysInfo::kernelType();
#endif
}

} // namespace ostrel
