// Files attached to a message: from the picker, dropped in, taken off.

#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "core/theme/plain_tool_tip.h"
#include "features/composer/presentation/composer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::ComposerSheetTest;
using testing::kAnn;
using testing::settle;

// A file of `name` in `folder`, written to be attached.
QString fileIn(const QTemporaryDir& folder, const QString& name)
{
    // The path is built from the folder's own path, so the file goes away with the QTemporaryDir;
    // the caller must keep that folder alive for as long as it uses the path.
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Nothing closes the file by hand: the QFile destructor flushes and closes it on return, so
    // the caller gets a path whose content is already on disk.
    file.write("content");
    return path;
}

TEST_F(ComposerSheetTest, FilesComeFromThePickerAndFromDropsAndCanBeTakenOff)
{
    connect({kAnn});
    QTemporaryDir folder;
    const QString report = fileIn(folder, QStringLiteral("report.pdf"));
    const QString photo = fileIn(folder, QStringLiteral("photo.jpg"));
    auto* sheet = open();
    // The picker hands back one real path and one empty one; the empty one must be dropped, as the
    // list checked below holds just the two files. The list has to be set before the click,
    // because the fixture's picker reads it when it is called.
    pickedFiles = {report, QString()};
    sheet->form()->attach()->click();
    QMimeData dropped;
    // A local file and a web address travel in the same drop: the drop is accepted, yet only the
    // local file may become an attachment.
    dropped.setUrls({QUrl::fromLocalFile(photo), QUrl(QStringLiteral("https://x.test/"))});
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &drop);
    settle();
    // Picked and dropped files share one list, in the order they were added.
    EXPECT_EQ(sheet->attachmentPaths(), (QStringList {report, photo}));
    ASSERT_TRUE(sheet->form()->chipsRow()->isVisibleTo(sheet));

    for (auto* remove : sheet->form()->chipsRow()->findChildren<QToolButton*>()) {
        // Tooltips are stored as markup, so the button is matched against the same markup and not
        // against the plain text.
        if (remove->toolTip() == plainToolTipMarkup(QStringLiteral("Remove report.pdf"))) {
            remove->click();
        }
    }
    settle();
    EXPECT_EQ(sheet->attachmentPaths(), QStringList {photo});
}

// What could never be opened at the other end is refused when attached, and
// the window says why; what can be read is attached beside it.
TEST_F(ComposerSheetTest, FoldersAndFilesThatCannotBeReadAreRefusedWithTheReason)
{
    connect({kAnn});
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("Holiday photos"));
    const QString notes = fileIn(folder, QStringLiteral("notes.txt"));
    auto* sheet = open();
    // The readable file stands between the two refused ones, which shows that a refusal does not
    // stop the paths after it. The third path was never created on disk.
    sheet->addAttachments({QDir(folder.path()).filePath(QStringLiteral("Holiday photos")), notes,
        QDir(folder.path()).filePath(QStringLiteral("moved.pdf"))});

    EXPECT_EQ(sheet->attachmentPaths(), QStringList {notes});
    // Both reasons appear in one text, in the order the paths were given, and name the file or
    // folder without its path.
    EXPECT_EQ(sheet->form()->error()->text(),
        QStringLiteral("Holiday photos is a folder: attach the files in it. moved.pdf cannot be read."));
}

} // namespace
} // namespace ostrel
