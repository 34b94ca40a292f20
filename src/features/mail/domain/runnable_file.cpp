#include "features/mail/domain/runnable_file.h"

#include <QHash>

namespace ostrel {
namespace {

// Extensions the system runs, installs, mounts or follows when a file is
// opened, with the kind named to the user.
const QHash<QString, QString>& runnableExtensions()
{
    static const QHash<QString, QString> kinds = [] {
        QHash<QString, QString> table;
        const auto add = [&table](const char* kind, std::initializer_list<const char*> extensions) {
            for (const char* extension : extensions) {
                table.insert(QString::fromLatin1(extension), QString::fromLatin1(kind));
            }
        };
        add("a Windows program", {"exe", "com", "scr", "pif", "cpl", "dll", "sys", "ocx", "gadget"});
        add("a Windows installer",
            {"msi", "msp", "mst", "msix", "msixbundle", "appx", "appxbundle", "appinstaller", "application",
                "appref-ms"});
        add("a Windows command script", {"bat", "cmd"});
        add("a PowerShell script",
            {"ps1", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "psm1", "psd1", "msh", "msh1", "msh2", "mshxml"});
        add("a Windows Script Host script", {"vbs", "vbe", "vb", "js", "jse", "wsf", "wsh", "wsc", "ws", "sct"});
        add("an HTML application", {"hta"});
        add("a Windows shortcut", {"lnk", "url", "scf", "settingcontent-ms", "library-ms", "search-ms"});
        add("a Windows settings file", {"reg", "inf", "msc", "chm", "hlp"});
        add("a Java program", {"jar", "jnlp", "class"});
        add("a macOS program", {"app", "command", "tool", "pkg", "mpkg", "dmg", "workflow"});
        add("a Linux launcher", {"desktop"});
        add("a shell script", {"sh", "bash", "zsh", "ksh", "csh", "fish", "run"});
        add("a Linux program or package", {"appimage", "bin", "elf", "deb", "rpm", "snap", "flatpakref"});
        add("a script", {"py", "pyw", "pyz", "pl", "rb", "php", "lua", "tcl"});
        add("a disk image", {"iso", "img", "vhd", "vhdx"});
        return table;
    }();
    return kinds;
}

std::optional<QString> kindByContent(const QByteArray& content)
{
    if (content.startsWith("MZ")) {
        return QStringLiteral("a Windows program");
    }
    if (content.startsWith("\x7f"
                           "ELF")) {
        return QStringLiteral("a Linux program");
    }
    if (content.startsWith("#!")) {
        return QStringLiteral("a script (starts with #!)");
    }
    // Mach-O, 32 and 64 bit in either byte order, and universal binaries
    // (whose magic a Java class file shares: runnable as well).
    for (const char* magic :
        {"\xfe\xed\xfa\xce", "\xce\xfa\xed\xfe", "\xfe\xed\xfa\xcf", "\xcf\xfa\xed\xfe", "\xca\xfe\xba\xbe"}) {
        if (content.startsWith(QByteArray(magic, 4))) {
            return QStringLiteral("a macOS or Java program");
        }
    }
    if (content.startsWith(QByteArray("\x4c\x00\x00\x00\x01\x14\x02\x00", 8))) {
        return QStringLiteral("a Windows shortcut");
    }
    if (content.startsWith("[Desktop Entry]")) {
        return QStringLiteral("a Linux launcher");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> runnableKind(const QString& fileName, const QByteArray& content)
{
    // Windows ignores trailing dots and spaces: "run.exe. " is run.exe.
    QString name = fileName.trimmed();
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
        name.chop(1);
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = name.mid(dot + 1).toLower();
        if (const auto kind = runnableExtensions().constFind(extension); kind != runnableExtensions().constEnd()) {
            return QStringLiteral("%1 (.%2)").arg(*kind, extension);
        }
    }
    return kindByContent(content);
}

} // namespace ostrel
