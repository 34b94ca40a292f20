#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ostrel {

// What kind of program or script a file is, judged by its name's extension
// and by its first bytes (a program renamed to "photo.jpg" still starts
// with "MZ"): "a Windows program (.exe)", "a script (starts with #!)". No
// value for other files. `fileName` must already be cleaned of invisible
// characters, so what the user sees is what is judged.
std::optional<QString> runnableKind(const QString& fileName, const QByteArray& content);

} // namespace ostrel
