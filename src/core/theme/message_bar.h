#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ostrel {

// A button on a message bar: pressing it runs `run` and closes the bar.
struct MessageBarAction {
    QString label;
    std::function<void()> run;
};

struct MessageBarOptions {
    int durationMs = 4000;
    std::optional<MessageBarAction> action;
    // A lasting bar ignores its duration and gets a close button: it stays
    // until the user closes it, presses its action or a newer bar replaces it.
    bool persist = false;
};

// A transient bar floating at the bottom of `window`: the text colour as
// background, the text in the background colour (inverted in both themes).
// A newer bar replaces an older one. Returns the bar, for tests.
QWidget* showMessageBar(QWidget* window, const QString& text, MessageBarOptions options = {});

// Closes the bar shown over `window`, if any.
void clearMessageBars(QWidget* window);

} // namespace ostrel
