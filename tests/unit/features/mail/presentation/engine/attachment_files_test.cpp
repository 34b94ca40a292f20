/*
 * Follows a mail attachment from fetched bytes to a file on disk: the name is cleaned, the kind is
 * judged from the name and the first bytes, and the file is written privately with a note of its
 * sender. The name and kind checks are tables, so a new case is one more row. The saving tests
 * pass the result of fetchedAttachment to a save call, wait for it with testing::await and then
 * inspect the disk. Each test that writes has its own QTemporaryDir, so none sees another's files.
 */
#include "features/mail/presentation/engine/attachment_files.h"

#include "core/errors/ostrel_exception.h"
#include "core/storage/scratch_folder.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>

#include <cerrno>
#endif

namespace ostrel {
namespace {

// The sender recorded in the file's "downloaded from mail" mark, where the
// file system keeps extended attributes.
void expectMarkedAsFrom(const QString& path, const char* sender)
{
#ifdef Q_OS_LINUX
    char value[256] = {};
    const QByteArray file = QFile::encodeName(path);
    const ssize_t size = getxattr(file.constData(), "user.xdg.origin.email.from", value, sizeof value);
    // The skip here and the fatal assertion below return from this helper, not from the test that
    // called it, so callers use it as their last step.
    if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    // A missing attribute also gives -1 but with another errno, so it fails here; without this
    // stop the cast below would turn -1 into a huge length.
    ASSERT_GE(size, 0) << "the mark is missing";
    // getxattr adds no closing zero, so the returned size decides where the string ends.
    EXPECT_EQ(std::string(value, static_cast<size_t>(size)), sender);
#else
    Q_UNUSED(path);
    Q_UNUSED(sender);
#endif
}

struct NameCase {
    const char* given;
    const char* safe;
};

class SafeAttachmentName : public ::testing::TestWithParam<NameCase> { };

TEST_P(SafeAttachmentName, NeverNamesAnythingOutsideItsFolder)
{
    EXPECT_EQ(safeAttachmentName(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().safe));
}

// In "..\\..\\boot.ini" each pair of dots and each backslash becomes one underscore, which makes
// the four in "____boot.ini". "..." becomes "_": the pair is replaced and the dot left at the end
// goes, as in "name. ". Invisible characters are removed, not replaced, and a name with nothing
// left becomes "attachment". Windows device names get a leading underscore whatever their case or
// extension, but "console.log" merely begins like one and stays.
INSTANTIATE_TEST_SUITE_P(Names, SafeAttachmentName,
                         ::testing::Values(NameCase{"report.pdf", "report.pdf"},
                                           NameCase{"..\\..\\boot.ini", "____boot.ini"},
                                           NameCase{"a<b>c|d?e*f\"g", "a_b_c_d_e_f_g"},
                                           NameCase{"line\nbreak\x01.txt", "line_break_.txt"},
                                           NameCase{"two..dots", "two_dots"},
                                           NameCase{".", "attachment"},
                                           NameCase{"...", "_"},
                                           NameCase{"", "attachment"},
                                           NameCase{"name. ", "name"},
                                           NameCase{"CON", "_CON"},
                                           NameCase{"nul.txt", "_nul.txt"},
                                           NameCase{"console.log", "console.log"},
                                           NameCase{"Grüße.txt", "Grüße.txt"},
                                           NameCase{"invoice\u202Efdp.exe", "invoicefdp.exe"},
                                           NameCase{"\u200Breport\u2066.pdf\u2069\uFEFF", "report.pdf"},
                                           NameCase{"\u202E\u200D", "attachment"}));

// A file name and first bytes, and the kind of program the warning names
// (none: the file may be opened).
struct RunnableCase {
    // Ends the generated test name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    const char* filename;
    QByteArray content;
    // The name after invisible characters are taken out. It is not yet the name on disk:
    // "run.bat." keeps its last dot here, while safeAttachmentName drops one.
    const char* shown;
    std::optional<QString> kind;
};

class FetchedAttachmentKind : public ::testing::TestWithParam<RunnableCase> { };

TEST_P(FetchedAttachmentKind, JudgesTheNameTheUserSeesAndTheFirstBytes)
{
    const auto fetched = fetchedAttachment(QString::fromUtf8(GetParam().filename), GetParam().content,
                                           QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com"));
    EXPECT_EQ(fetched.fileName, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(fetched.runnableKind, GetParam().kind);
}

// Content that gives no warning by itself, so a row that uses it and still expects a kind proves
// that the name alone decided.
const QByteArray kPdf("%PDF-1.7\n");

// Kinds found by name end with the extension in brackets, kinds found by content do not. The
// "\x7f" literal is split because the E of "ELF" would otherwise be read as another hex digit. The
// shortcut bytes need an explicit length of 8: their second byte is zero, where a conversion from
// a plain literal would stop.
INSTANTIATE_TEST_SUITE_P(
    Files, FetchedAttachmentKind,
    ::testing::Values(
        RunnableCase{"pdf", "report.pdf", kPdf, "report.pdf", std::nullopt},
        RunnableCase{"text", "notes.txt", "plain words", "notes.txt", std::nullopt},
        RunnableCase{"exe", "setup.exe", kPdf, "setup.exe", QStringLiteral("a Windows program (.exe)")},
        RunnableCase{"upper_case", "SETUP.EXE", kPdf, "SETUP.EXE", QStringLiteral("a Windows program (.exe)")},
        RunnableCase{"bidi_override", "invoice\u202Efdp.exe", kPdf, "invoicefdp.exe",
                     QStringLiteral("a Windows program (.exe)")},
        RunnableCase{"trailing_dot", "run.bat.", kPdf, "run.bat.", QStringLiteral("a Windows command script (.bat)")},
        RunnableCase{"powershell", "fix.ps1", "Write-Host", "fix.ps1", QStringLiteral("a PowerShell script (.ps1)")},
        RunnableCase{"jscript", "order.js", "var x", "order.js",
                     QStringLiteral("a Windows Script Host script (.js)")},
        RunnableCase{"shortcut", "photo.lnk", kPdf, "photo.lnk", QStringLiteral("a Windows shortcut (.lnk)")},
        RunnableCase{"launcher", "open.desktop", kPdf, "open.desktop", QStringLiteral("a Linux launcher (.desktop)")},
        RunnableCase{"shell", "install.sh", kPdf, "install.sh", QStringLiteral("a shell script (.sh)")},
        RunnableCase{"jar", "tool.jar", "PK\x03\x04", "tool.jar", QStringLiteral("a Java program (.jar)")},
        RunnableCase{"pe_as_image", "photo.jpg", "MZ\x90\x00", "photo.jpg", QStringLiteral("a Windows program")},
        RunnableCase{"elf_as_text", "readme.txt", "\x7f"
                                                  "ELF\x02\x01",
                     "readme.txt", QStringLiteral("a Linux program")},
        RunnableCase{"shebang_as_text", "notes.txt", "#!/bin/sh\nrm -rf ~", "notes.txt",
                     QStringLiteral("a script (starts with #!)")},
        RunnableCase{"launcher_by_content", "card.txt", "[Desktop Entry]\nExec=sh", "card.txt",
                     QStringLiteral("a Linux launcher")},
        RunnableCase{"shortcut_by_content", "photo.jpg", QByteArray("\x4c\x00\x00\x00\x01\x14\x02\x00", 8),
                     "photo.jpg", QStringLiteral("a Windows shortcut")},
        RunnableCase{"no_extension", "README", "hello", "README", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveAttachmentToOpen, RefusesProgramsAndMarksWhatItWrites)
{
    QTemporaryDir base;
    const auto program = fetchedAttachment(QStringLiteral("setup.exe"), "MZ", QStringLiteral("ann@example.com"),
                                           QStringLiteral("bob@example.com"));
    EXPECT_THROW(testing::await(saveAttachmentToOpen(base.path(), program)), OstrelException);
    // The refusal comes before anything is created, so not even the folder is left behind.
    EXPECT_FALSE(QDir(base.path()).exists(QStringLiteral("attachments")));

    // The direction override inside this name has to be gone from the saved file's name.
    const auto report = fetchedAttachment(QStringLiteral("report\u202E.pdf"), kPdf, QStringLiteral("ann@example.com"),
                                          QStringLiteral("bob@example.com"));
    const QString path = testing::await(saveAttachmentToOpen(base.path(), report));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("report.pdf"));
    expectMarkedAsFrom(path, "bob@example.com");
}

// The user picked the place here, so a program that saveAttachmentToOpen would refuse is written,
// under the chosen name and with the same mark.
TEST(SaveAttachmentAs, WritesWhereTheUserChoseAndMarksIt)
{
    QTemporaryDir base;
    const auto program = fetchedAttachment(QStringLiteral("setup.exe"), "MZ program", QStringLiteral("ann@example.com"),
                                           QStringLiteral("bob@example.com"));
    const QString path = QDir(base.path()).filePath(QStringLiteral("chosen.exe"));
    testing::await(saveAttachmentAs(program, path));

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("MZ program"));
    expectMarkedAsFrom(path, "bob@example.com");
}

TEST(SaveAttachmentToOpen, WritesAFileAndAFolderOnlyTheOwnerCanRead)
{
    QTemporaryDir base;
    const auto report = fetchedAttachment(QStringLiteral("report.pdf"), "%PDF-1.7", QStringLiteral("ann@example.com"),
                                          QStringLiteral("bob@example.com"));
    const QString path = testing::await(saveAttachmentToOpen(base.path(), report));

    // Qt reports the owner's rights twice, as Owner and as User when the owner runs the test, so
    // mode 0600 shows as four flags. Comparing for equality makes any group or other right fail.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // A folder also needs the execute right, or its owner could not reach the files in it.
    EXPECT_EQ(QFile::permissions(QFileInfo(path).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser);
}

TEST(ScratchFolder, IsPrivateAndHoldsFilesForOneRunOnly)
{
    QTemporaryDir base;
    const QString path = QDir(base.path()).filePath(QStringLiteral("opened"));
    // The folder and a leftover file exist beforehand, so the constructor has to empty and
    // restrict a folder it did not create.
    QDir().mkpath(path);
    QFile left(QDir(path).filePath(QStringLiteral("from-a-crashed-run.pdf")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    {
        // The inner block ends the folder's life before the last check, which looks at what the
        // destructor did.
        const ScratchFolder folder(path);
        EXPECT_TRUE(QDir(path).isEmpty());
        EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                               | QFile::WriteUser | QFile::ExeUser);
        // Declared after the folder and so destroyed before it: the file is closed by the time the
        // folder cleans up.
        QFile opened(QDir(path).filePath(QStringLiteral("opened.pdf")));
        ASSERT_TRUE(opened.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFile::exists(QDir(path).filePath(QStringLiteral("opened.pdf"))));
}

// The digest is written out rather than computed, so a change of hash, letter case or text
// encoding fails here.
TEST(AttachmentDirectoryName, IsTheLowerCaseHexSha256OfTheAccountId)
{
    // Stable across runs and versions: saved files are found again.
    EXPECT_EQ(attachmentDirectoryName(QStringLiteral("ann@example.com")),
              QStringLiteral("71d4f55f72fa128dfb468a1a3901507c804b74316488744d769d7f4b16696476"));
}

} // namespace
} // namespace ostrel
