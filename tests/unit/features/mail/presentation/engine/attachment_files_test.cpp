#include "features/mail/presentation/engine/attachment_files.h"

#include "core/storage/scratch_folder.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct NameCase {
    const char* given;
    const char* safe;
};

class SafeAttachmentName : public ::testing::TestWithParam<NameCase> { };

TEST_P(SafeAttachmentName, NeverNamesAnythingOutsideItsFolder)
{
    EXPECT_EQ(safeAttachmentName(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().safe));
}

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
                                           NameCase{"Grüße.txt", "Grüße.txt"}));

TEST(SaveAttachmentFile, WritesAFileAndAFolderOnlyTheOwnerCanRead)
{
    QTemporaryDir base;
    const QString path = testing::await(
        saveAttachmentFile(base.path(), QStringLiteral("ann@example.com"), QStringLiteral("report.pdf"), "%PDF-1.7"));

    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile::permissions(QFileInfo(path).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser);
}

TEST(ScratchFolder, IsPrivateAndHoldsFilesForOneRunOnly)
{
    QTemporaryDir base;
    const QString path = QDir(base.path()).filePath(QStringLiteral("opened"));
    QDir().mkpath(path);
    QFile left(QDir(path).filePath(QStringLiteral("from-a-crashed-run.pdf")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    {
        const ScratchFolder folder(path);
        EXPECT_TRUE(QDir(path).isEmpty());
        EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                               | QFile::WriteUser | QFile::ExeUser);
        QFile opened(QDir(path).filePath(QStringLiteral("opened.pdf")));
        ASSERT_TRUE(opened.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFile::exists(QDir(path).filePath(QStringLiteral("opened.pdf"))));
}

TEST(AttachmentDirectoryName, IsTheLowerCaseHexSha256OfTheAccountId)
{
    // Stable across runs and versions: saved files are found again.
    EXPECT_EQ(attachmentDirectoryName(QStringLiteral("ann@example.com")),
              QStringLiteral("71d4f55f72fa128dfb468a1a3901507c804b74316488744d769d7f4b16696476"));
}

} // namespace
} // namespace ostrel
