#pragma once

#include <QDateTime>
#include <QString>

#include <ostream>

// Readable failure messages for Qt values in GoogleTest assertions; include
// before the assertions that compare them.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime& dateTime, std::ostream* out)
{
    *out << dateTime.toString(Qt::ISODateWithMs).toStdString();
}
