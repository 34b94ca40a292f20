#pragma once

#include <QString>

class QFrame;
class QLabel;
class QListView;
class QToolButton;
class QWidget;

namespace ostrel {

// A borderless icon button in the muted colour, with its tooltip as its
// accessible name and the click cursor.
QToolButton* flatIconButton(const QString& icon, const QString& tooltip, int iconSize);

// A 1-pixel rule in the divider colour, across (horizontal) or down (vertical).
QFrame* dividerLine(Qt::Orientation orientation = Qt::Horizontal);

// The bar at the top of a page: its title, 17 points, semibold, cut with an
// ellipsis when too long.
QWidget* pageTitleBar(const QString& title);

// A list of painted rows on the page's own background: no frame, no
// selection or focus of its own, smooth vertical scrolling, hover tracked.
void makeRowList(QListView& view);

// A wrapped, centred line in the secondary colour: what a page says when it
// has nothing to show.
QLabel* mutedLine(const QString& text = {});

// The small upper-cased title above a section of a page (settings,
// drafts): secondary colour, semibold, wide letter spacing.
QLabel* sectionLabel(const QString& text);

// `content` across the middle of a page of its own.
QWidget* centredIn(QWidget* content);

} // namespace ostrel
