// Files attached to a message: from the picker, dropped in, taken off.

#include "composer_fixture.h"
#include "core/theme/elided_label.h"
#include "core/theme/plain_tool_tip.h"
#include "features/composer/presentation/composer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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

TEST_F(ComposerSheetTest, FilesComeFromThePickerAndFromDropsAndCanBeTakenOff)
{
    connect({kAnn});
    auto* sheet = open();
    pickedFiles = {QStringLiteral("/home/ann/report.pdf"), QString()};
    sheet->form()->attach()->click();
    QMimeData dropped;
    dropped.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/home/ann/photo.jpg")), QUrl(QStringLiteral("https://x.test/"))});
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &drop);
    settle();
    EXPECT_EQ(sheet->attachmentPaths(),
        (QStringList {QStringLiteral("/home/ann/report.pdf"), QStringLiteral("/home/ann/photo.jpg")}));
    ASSERT_TRUE(sheet->form()->chipsRow()->isVisibleTo(sheet));

    for (auto* remove : sheet->form()->chipsRow()->findChildren<QToolButton*>()) {
        if (remove->toolTip() == plainToolTipMarkup(QStringLiteral("Remove report.pdf"))) {
            remove->click();
        }
    }
    settle();
    EXPECT_EQ(sheet->attachmentPaths(), QStringList {QStringLiteral("/home/ann/photo.jpg")});
}

} // namespace
} // namespace ostrel
