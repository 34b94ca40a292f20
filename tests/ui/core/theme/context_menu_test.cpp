/*
 * Checks where a context menu opens and how waiting for its choice completes. The placement cases
 * give plain numbers to contextMenuOrigin; the others open a real menu in a shown window, while a
 * coroutine stores the outcome in a shared holder. Input is sent to the overlay or its panel, and
 * the event loop must run before the holder is read, because the coroutine resumes from there.
 */
#include "core/theme/context_menu_overlay.h"
#include "core/theme/context_menu_panel.h"
#include "core/theme/ostrel_menu.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ostrel {
namespace {

// Pointer and window size go in, and origin is the expected top left corner of the menu.
struct OriginCase {
    const char* name;
    QPoint pointer;
    QSize window;
    int entries;
    QPoint origin;
};

class ContextMenuOrigin : public ::testing::TestWithParam<OriginCase> { };

// The furthest origin to the right is 1200 - 248 - 12 = 940, and the lowest 800 - 168 - 12 = 620.
// A pointer at 700 is past that, so the menu opens above it at 700 - 168 = 532. In a window 200
// high a pointer at 150 would give -18, which is held at the gap of 12.
TEST_P(ContextMenuOrigin, StaysInsideTheWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ(contextMenuOrigin(c.pointer, c.window, c.entries), c.origin);
}

// Estimated height of 4 entries: 4 * 38 + 16 = 168; width 248; gap 12.
INSTANTIATE_TEST_SUITE_P(
    Placements, ContextMenuOrigin,
    ::testing::Values(OriginCase{"at_the_pointer", {100, 100}, {1200, 800}, 4, {100, 100}},
                      OriginCase{"fits_exactly_at_right", {940, 100}, {1200, 800}, 4, {940, 100}},
                      OriginCase{"near_right_edge", {1100, 100}, {1200, 800}, 4, {940, 100}},
                      OriginCase{"fits_exactly_at_bottom", {100, 620}, {1200, 800}, 4, {100, 620}},
                      OriginCase{"near_bottom_opens_above", {100, 700}, {1200, 800}, 4, {100, 532}},
                      OriginCase{"above_clamped_to_top", {100, 150}, {1200, 200}, 4, {100, 12}},
                      OriginCase{"bottom_right_corner", {1190, 790}, {1200, 800}, 4, {940, 622}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// the shared pointer keeps the holder alive until the result is written.
QCoro::Task<void> keepChoice(QWidget* context, QPoint at, QList<MenuEntry> entries,
                             std::shared_ptr<std::optional<std::optional<QString>>> into)
{
    *into = co_await showOstrelContextMenu(context, at, std::move(entries));
}

class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(800, 600);
        m_window.show();
    }

    ContextMenuOverlay* openMenu()
    {
        const QList<MenuEntry> entries = {{QStringLiteral("archive"), QStringLiteral("Archive"),
                                           QStringLiteral("archive"), {QStringLiteral("E")}, false},
                                          MenuEntry::separator(),
                                          {QStringLiteral("delete"), QStringLiteral("Delete"),
                                           QStringLiteral("trash-2"), {QStringLiteral("Del")}, false}};
        // The task starts running within the call, so the overlay can be looked up right after it.
        // Dropping the returned task does not cancel the wait.
        keepChoice(&m_window, m_window.mapToGlobal(QPoint(100, 100)), entries, m_choice);
        // The newest overlay: a closed one is deleted later.
        const auto overlays = m_window.findChildren<ContextMenuOverlay*>();
        return overlays.isEmpty() ? nullptr : overlays.last();
    }

    QWidget m_window;
    // The outer optional stays empty until the menu has completed; the inner one is empty when it
    // completed without a choice.
    std::shared_ptr<std::optional<std::optional<QString>>> m_choice =
        std::make_shared<std::optional<std::optional<QString>>>();
};

TEST_F(ContextMenu, AClickOnAChoiceCompletesWithItsId)
{
    auto* overlay = openMenu();
    ASSERT_NE(overlay, nullptr);
    auto* panel = overlay->panel();
    // The panel includes its shadow margins, so it is the corner of the frame inside them that has
    // to sit at the pointer.
    EXPECT_EQ(panel->mapTo(&m_window, panel->rect().topLeft()) + QPoint(panel->frameMargins().left(),
                                                                          panel->frameMargins().top()),
              QPoint(100, 100));

    // The third entry, below the separator.
    const QPoint onDelete(panel->frameMargins().left() + 40,
                          panel->frameMargins().top() + 6 + ContextMenuPanel::kRowHeight +
                              ContextMenuPanel::kSeparatorHeight + ContextMenuPanel::kRowHeight / 2);
    // The point lies 6 pixels of padding, one row, the separator and half a row down. Separators
    // count as entries, so "Delete" has index 2.
    EXPECT_EQ(panel->choiceAt(onDelete), 2);
    QTest::mouseClick(panel, Qt::LeftButton, {}, onDelete);
    QCoreApplication::processEvents();  // the awaiting coroutine resumes from the event loop

    ASSERT_TRUE(m_choice->has_value());
    EXPECT_EQ(**m_choice, QStringLiteral("delete"));
}

TEST_F(ContextMenu, AClickOutsideOrEscapeCompletesWithoutAChoice)
{
    auto* overlay = openMenu();
    // The menu opens at (100, 100) and is 248 wide, so it ends at 348 and this point is well
    // outside.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(700, 500));
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_choice->has_value());
    EXPECT_EQ(**m_choice, std::nullopt);

    // Cleared so that the second round cannot pass on the result of the first.
    m_choice->reset();
    overlay = openMenu();
    QTest::keyClick(overlay, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_choice->has_value());
    EXPECT_EQ(**m_choice, std::nullopt);
}

TEST_F(ContextMenu, ASeparatorIsNoChoice)
{
    auto* panel = openMenu()->panel();
    const QPoint onSeparator(panel->frameMargins().left() + 40,
                             panel->frameMargins().top() + 6 + ContextMenuPanel::kRowHeight + 4);
    // Four pixels below the first row is on the separator, which must give no choice rather than
    // its index 1.
    EXPECT_EQ(panel->choiceAt(onSeparator), std::nullopt);
}

} // namespace
} // namespace ostrel
