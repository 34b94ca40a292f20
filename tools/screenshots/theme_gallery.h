#pragma once

#include <QWidget>

namespace ostrel {

// Every shared element of the theme on one page, to look at in both themes.
QWidget* makeThemeGallery();

// A page with a context menu open on it.
QWidget* makeContextMenuDemo();

} // namespace ostrel
