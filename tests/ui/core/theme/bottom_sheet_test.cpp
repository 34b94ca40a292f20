/*
 * Opens a sheet that slides up from the foot of a window and checks where it lands, how it follows
 * resizes, which gestures ask to dismiss it, and how it closes. The fixture owns the window and
 * remembers the panel of the sheet it opened, and measurements are taken from that panel less its
 * shadow. The slide starts as the sheet is built, so it has to be run to its end before resting
 * positions mean anything. A request to dismiss merely raises a counter here; the sheet goes away
 * when closeSheet is called.
 */
#include "core/theme/bottom_sheet.h"
#include "core/theme/ostrel_panel.h"
#include "core/theme/plain_tool_tip.h"
#include "support/event_loop_waits.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::settle;

// Added to the content height in the expected frame heights: 400 of content makes a frame of 418.
constexpr int kGripHeight = 18;

// A sheet whose content asks for a given height and that counts how often
// the user asked to dismiss it.
class CountingSheet : public BottomSheet {
public:
    // Builds the content and starts the slide at once, so the window must have its size and be
    // shown before a sheet is constructed.
    CountingSheet(QWidget* window, int contentHeight)
        : BottomSheet(window)
        , m_block(new QWidget)
        , m_field(new QLineEdit)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_field);
        column->addWidget(m_block);
        // The field takes its size hint out of the requested height and the block gets the rest;
        // with no margins or spacing the two add up to contentHeight. A request below that hint
        // would give the block a negative height.
        m_block->setFixedHeight(contentHeight - m_field->sizeHint().height());
        setContent(content);
        slideUp();
    }

    using BottomSheet::closeSheet;

    QLineEdit* field() const { return m_field; }
    // Changes the size the content asks for, not the sheet itself. The frame follows through the
    // layout, so let the event loop run before measuring it.
    void growContentBy(int pixels) { m_block->setFixedHeight(m_block->height() + pixels); }
    int dismissals = 0;

protected:
    // Counts instead of closing, so a test can tell a request to dismiss from an actual close.
    void dismissRequested() override { ++dismissals; }

private:
    QWidget* m_block;
    QLineEdit* m_field;
};

class BottomSheetTest : public ::testing::Test {
protected:
    // Has to run before frame(), which dereferences the panel found here. A second call would
    // point frame() at the newer sheet.
    CountingSheet* open(QSize windowSize, int contentHeight)
    {
        window.resize(windowSize);
        window.show();
        auto* sheet = new CountingSheet(&window, contentHeight);
        m_panel = sheet->findChild<OstrelPanel*>();
        return sheet;
    }

    // The visible frame of the sheet, without its shadow.
    QRect frame() const { return m_panel->geometry().marginsRemoved(m_panel->frameMargins()); }

    // Runs the slide to its end at once, so no test waits for it.
    static void finishSlide(CountingSheet* sheet)
    {
        // Setting the time to the total duration applies the final value within this call, so
        // positions can be read right after it. Without an animation nothing happens.
        if (auto* slide = sheet->findChild<QVariantAnimation*>()) {
            slide->setCurrentTime(slide->totalDuration());
        }
    }

    QWidget* grip(CountingSheet* sheet) const
    {
        // The grip is recognised by its tooltip, compared as complete markup. Rewording the
        // tooltip makes this return null, which the drag test asserts against.
        for (auto* child : sheet->findChildren<QWidget*>()) {
            if (child->toolTip() == plainToolTipMarkup(QStringLiteral("Drag down to close"))) {
                return child;
            }
        }
        return nullptr;
    }

    QWidget window;

private:
    // Belongs to the sheet, so it must not be read once that sheet has been deleted.
    OstrelPanel* m_panel = nullptr;
};

// One window size and content height with the frame they should lead to. The expected sizes leave
// out the shadow; scrolls says whether the content is taller than the room it gets.
struct PlacementCase {
    const char* name;
    QSize window;
    int contentHeight;
    int frameWidth;
    int frameHeight;
    bool scrolls;
};

class BottomSheetPlacement : public BottomSheetTest, public ::testing::WithParamInterface<PlacementCase> { };

// The expected sizes follow from the limits: a window 420 wide leaves 420 - 2 * 16 = 388, and one
// 300 high leaves 300 - 40 = 260, less than the 418 wanted, so the content scrolls. A window 458
// high leaves exactly 418, the last height that needs no scrolling.
TEST_P(BottomSheetPlacement, SlidesUpOntoTheFootOfTheWindow)
{
    const auto& c = GetParam();
    auto* sheet = open(c.window, c.contentHeight);
    EXPECT_EQ(sheet->geometry(), window.rect()) << "the veil covers the window";
    auto* slide = sheet->findChild<QVariantAnimation*>();
    ASSERT_NE(slide, nullptr);
    // The time is set rather than waited for, so the check does not depend on how fast the test
    // runs.
    slide->setCurrentTime(1);
    EXPECT_GE(frame().top(), window.height()) << "a moment after it starts, it is still below the window";

    finishSlide(sheet);
    // QRect::bottom() is the last row inside the rectangle, 859 for a frame that ends at 860,
    // hence the 1.
    EXPECT_EQ(frame().bottom() + 1, window.height()) << "it ends on the window's bottom edge";
    EXPECT_EQ(frame().width(), c.frameWidth);
    EXPECT_EQ(frame().height(), c.frameHeight);
    // An even width has no middle pixel: a frame from 290 to 1009 has its centre at 649, while
    // 1300 / 2 is 650.
    EXPECT_LE(std::abs(frame().center().x() - window.width() / 2), 1) << "centred";
    auto* scroll = sheet->findChild<QScrollArea*>();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
}

// At most 720 wide with 16 pixels to spare at each side; as tall as the
// grip and the content, leaving at least 40 pixels of the window above.
INSTANTIATE_TEST_SUITE_P(Sizes, BottomSheetPlacement,
    ::testing::Values(PlacementCase {"Wide", {1300, 860}, 400, 720, 400 + kGripHeight, false},
        PlacementCase {"Narrow", {420, 760}, 400, 388, 400 + kGripHeight, false},
        PlacementCase {"JustTallEnough", {1300, 400 + kGripHeight + 40}, 400, 720, 400 + kGripHeight, false},
        PlacementCase {"Short", {1300, 300}, 400, 720, 260, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomSheetTest, FollowsTheWindowAndItsContent)
{
    auto* sheet = open({1300, 860}, 400);
    finishSlide(sheet);

    window.resize(500, 700);
    // The sheet and its panel may take their new geometry in posted events, so it is measured
    // after the loop has run.
    settle();
    EXPECT_EQ(sheet->geometry(), window.rect());
    EXPECT_EQ(frame().width(), 500 - 2 * 16);
    EXPECT_EQ(frame().bottom() + 1, 700);

    sheet->growContentBy(50);
    settle();
    EXPECT_EQ(frame().height(), 450 + kGripHeight);
    EXPECT_EQ(frame().bottom() + 1, 700);
}

enum class Gesture { escape, veilClick, panelClick };

struct GestureCase {
    const char* name;
    Gesture gesture;
    int dismissals;
};

class BottomSheetGesture : public BottomSheetTest, public ::testing::WithParamInterface<GestureCase> { };

TEST_P(BottomSheetGesture, AsksToDismissOnlyFromOutsideTheSheet)
{
    const auto& c = GetParam();
    auto* sheet = open({900, 760}, 300);
    finishSlide(sheet);
    switch (c.gesture) {
    case Gesture::escape:
        // Sent to the text field rather than the sheet, so Escape has to work while the user is
        // typing in the content.
        QTest::keyClick(sheet->field(), Qt::Key_Escape);
        break;
    case Gesture::veilClick:
        // The frame is centred at the foot of a 900 by 760 window, 720 wide and 318 high, so it
        // starts at (90, 442) and this point lies on the veil.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case Gesture::panelClick: {
        auto* panel = sheet->findChild<OstrelPanel*>();
        // A press the panel does not accept would travel on to its parent widgets, so this checks
        // that a click on the sheet is not counted as one beside it.
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
        break;
    }
    }
    EXPECT_EQ(sheet->dismissals, c.dismissals);
    EXPECT_FALSE(sheet->isClosing()) << "the subclass decides when it closes";
}

INSTANTIATE_TEST_SUITE_P(Gestures, BottomSheetGesture,
    ::testing::Values(GestureCase {"Escape", Gesture::escape, 1}, GestureCase {"VeilClick", Gesture::veilClick, 1},
        GestureCase {"ClickOnTheSheet", Gesture::panelClick, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    int distance;
    int dismissals;
};

class BottomSheetDrag : public BottomSheetTest, public ::testing::WithParamInterface<DragCase> { };

TEST_P(BottomSheetDrag, TheGripFollowsThePointerDownAndAsksToDismissFrom80Pixels)
{
    const auto& c = GetParam();
    auto* sheet = open({900, 760}, 300);
    finishSlide(sheet);
    // Valid only after the slide has ended. With the frame top at 442, a drag of 79 should put it
    // at 521, and one of -100 should leave it at 442.
    const int restingTop = frame().top();
    QWidget* handle = grip(sheet);
    ASSERT_NE(handle, nullptr);

    // Global positions throughout: the grip moves with the sheet under the pointer.
    const QPointF local(20, 5);
    const QPointF start = handle->mapToGlobal(local);
    const QPointF end = start + QPointF(0, c.distance);
    QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // A move names no button of its own; the held one is in the buttons argument. The local point
    // stays the same in all three events and the distance is carried by the global one.
    QMouseEvent move(QEvent::MouseMove, local, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    EXPECT_EQ(frame().top(), restingTop + std::max(0, c.distance)) << "it never follows upwards";
    QMouseEvent release(QEvent::MouseButtonRelease, local, end, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);

    EXPECT_EQ(sheet->dismissals, c.dismissals);
    // The place after a request is not compared; only a drag let go too early promises to return.
    if (c.dismissals == 0) {
        EXPECT_EQ(frame().top(), restingTop) << "let go early, it returns to its place";
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, BottomSheetDrag,
    ::testing::Values(DragCase {"Up", -100, 0}, DragCase {"ShortOfTheDistance", 79, 0}, DragCase {"TheDistance", 80, 1},
        DragCase {"Further", 300, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomSheetTest, ClosingHidesSaysClosedOnceAndDeletesTheSheet)
{
    auto* sheet = open({900, 760}, 300);
    // Turns null when the sheet is destroyed, which a plain pointer cannot show.
    QPointer<CountingSheet> alive = sheet;
    QSignalSpy closed(sheet, &BottomSheet::closed);

    sheet->closeSheet();
    EXPECT_TRUE(sheet->isClosing());
    EXPECT_FALSE(sheet->isVisible());
    // Still a valid call: the sheet is hidden at once but deleted later from the event loop. The
    // second close must not emit closed again.
    sheet->closeSheet();
    EXPECT_EQ(closed.count(), 1);

    settle();
    EXPECT_FALSE(alive);
}

} // namespace
} // namespace ostrel
