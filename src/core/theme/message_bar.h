#pragma once

#include <QString>

class QWidget;

namespace ostrel {

// A transient bar floating at the bottom of `window`: the text colour as
// background, the text in the background colour (inverted in both themes).
// A newer bar replaces an older one. Returns the bar, for tests.
QWidget* showMessageBar(QWidget* window, const QString& text, int durationMs = 4000);

} // namespace ostrel
