#pragma once

#include "core/theme/menu_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

namespace ostrel {

// Where a context menu of `entryCount` entries opens for a pointer at
// `pointer` (window coordinates) in a window of `window` size: at the
// pointer, shifted left to end 12 pixels before the right edge, and above
// the pointer when it would run past the bottom.
QPoint contextMenuOrigin(QPoint pointer, QSize window, int entryCount);

// Shows the menu at the global pointer position over `context`'s window;
// completes with the chosen entry's id, or none when the user clicks outside
// or presses Escape.
QCoro::Task<std::optional<QString>> showOstrelContextMenu(QWidget* context, QPoint globalPosition,
                                                          QList<MenuEntry> entries);

} // namespace ostrel
