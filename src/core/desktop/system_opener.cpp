#include "core/desktop/system_opener.h"

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#else
#include <QProcess>
#endif

namespace ostrel {

bool openWithSystem(const QUrl& url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
#ifdef Q_OS_WIN
    // Values above 32 mean success (the ShellExecute convention).
    const auto result
        = ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(target.utf16()), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
#else
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    QProcess process;
    process.setProgram(opener);
    // An absolute path or an address with its scheme: never read as an option.
    process.setArguments({target});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
#endif
}

} // namespace ostrel
