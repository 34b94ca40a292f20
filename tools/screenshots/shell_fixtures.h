#pragma once

#include <QWidget>

namespace ostrel {

// The shell around a page, with counters and an account, at a given width.
QWidget* makeShellFixture(const QString& location);

} // namespace ostrel
