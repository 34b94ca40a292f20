#pragma once

class QWidget;

namespace ostrel {

// Covers `widget` with a picture of how it looks now and fades the picture
// out over `durationMs`, so whatever the widget shows next appears through it.
// Call it just before changing the widget's content.
void fadeFromSnapshot(QWidget* widget, int durationMs);

} // namespace ostrel
