#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// One entry of a context menu: a choice, or a separator line when `divider`.
struct MenuEntry {
    QString id;
    QString label;
    // An icon of assets/icons by name ("archive"), or empty.
    QString icon;
    // Shortcut hint, drawn as key caps at the right ("Shift", "R").
    QStringList keys;
    bool divider = false;

    static MenuEntry separator() { return {{}, {}, {}, {}, true}; }
};

} // namespace ostrel
