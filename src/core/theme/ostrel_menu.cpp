/*
 * Places a context menu beside the pointer and waits for its result in a coroutine. The global
 * position becomes window coordinates, contextMenuOrigin turns those into a corner, and the
 * coroutine sleeps until the overlay's finished signal.
 */
#include "core/theme/ostrel_menu.h"

#include "core/theme/context_menu_overlay.h"
#include "core/theme/context_menu_panel.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int kEdgeGap = 12;
constexpr int kEstimatedRowHeight = 38;
constexpr int kEstimatedPadding = 16;

} // namespace

QPoint contextMenuOrigin(QPoint pointer, QSize window, int entryCount)
{
    const int estimatedHeight = kEstimatedRowHeight * entryCount + kEstimatedPadding;
    int left = pointer.x();
    if (left + ContextMenuPanel::kWidth > window.width() - kEdgeGap) {
        left = window.width() - ContextMenuPanel::kWidth - kEdgeGap;
    }
    int top = pointer.y();
    if (top + estimatedHeight > window.height() - kEdgeGap) {
        // Five entries are estimated at 38 * 5 + 16 = 206, so a pointer at y 500 in a 600-high
        // window opens at 294. The inner max keeps the bounds ordered, as std::clamp requires.
        top = std::clamp(top - estimatedHeight, kEdgeGap, std::max(kEdgeGap, window.height()));
    }
    return {left, top};
}

QCoro::Task<std::optional<QString>> showOstrelContextMenu(QWidget* context, QPoint globalPosition,
                                                          QList<MenuEntry> entries)
{
    QWidget* window = context->window();
    // Counted before the move below gives the list away.
    const int entryCount = static_cast<int>(entries.size());
    QPointer<ContextMenuOverlay> overlay = new ContextMenuOverlay(window, std::move(entries));
    overlay->openAt(contextMenuOrigin(window->mapFromGlobal(globalPosition), window->size(), entryCount));
    auto choice = co_await qCoro(overlay.data(), &ContextMenuOverlay::finished);
    // Null if the overlay was destroyed during the wait.
    if (overlay) {
        overlay->deleteLater();
    }
    co_return choice;
}

} // namespace ostrel
