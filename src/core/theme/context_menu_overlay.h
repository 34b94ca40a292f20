#pragma once

#include "core/theme/menu_entry.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace ostrel {

class ContextMenuPanel;

// A transparent layer over the whole window that holds an open context menu:
// a click outside the menu or Escape closes it without a choice.
class ContextMenuOverlay : public QWidget {
    Q_OBJECT
public:
    ContextMenuOverlay(QWidget* window, QList<MenuEntry> entries);

    // Puts the menu's frame (not its shadow) at `origin` and opens it.
    void openAt(QPoint origin);
    ContextMenuPanel* panel() const { return m_panel; }

Q_SIGNALS:
    void finished(std::optional<QString> id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(std::optional<QString> id);

    ContextMenuPanel* m_panel;
    bool m_finished = false;
};

} // namespace ostrel
