#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest print QString values in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) // NOLINT(readability-identifier-naming): GoogleTest looks this name up
{
    *out << '"' << text.toStdString() << '"';
}
