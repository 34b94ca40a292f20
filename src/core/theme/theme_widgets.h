#pragma once

#include <QString>

class QFrame;
class QToolButton;

namespace ostrel {

// A borderless icon button in the muted colour, with its tooltip as its
// accessible name and the click cursor.
QToolButton* flatIconButton(const QString& icon, const QString& tooltip, int iconSize);

// A 1-pixel rule in the divider colour, across (horizontal) or down (vertical).
QFrame* dividerLine(Qt::Orientation orientation = Qt::Horizontal);

} // namespace ostrel
