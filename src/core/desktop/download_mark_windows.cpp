#include "core/desktop/download_mark.h"

#include <windows.h>

namespace ostrel {

bool markAsDownloaded(const QString& path, const QString&)
{
    // Zone 3 is the Internet zone. The stream exists only on NTFS and ReFS.
    const std::wstring stream = path.toStdWString() + L":Zone.Identifier";
    const HANDLE file
        = CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    static const char kZone[] = "[ZoneTransfer]\r\nZoneId=3\r\n";
    DWORD written = 0;
    const bool wrote = WriteFile(file, kZone, sizeof(kZone) - 1, &written, nullptr) && written == sizeof(kZone) - 1;
    CloseHandle(file);
    return wrote;
}

} // namespace ostrel
