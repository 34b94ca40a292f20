#pragma once

#include <QUrl>

namespace ostrel {

// Hands a web address, a mailto link or a local file to the program the
// user chose for it. Nothing is printed: Qt's own opener warns with the
// address when it fails, and the launched program's messages (which name
// the file or address) would land on this process's standard error. False
// when no program could be started.
bool openWithSystem(const QUrl& url);

} // namespace ostrel
