#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ostrel {

// The value of an unstructured header (Subject): line breaks become spaces;
// printable ASCII stays as it is; anything else is written as RFC 2047
// encoded words in UTF-8 with Q encoding, each at most 75 characters long,
// on folded continuation lines.
QByteArray unstructuredHeaderValue(const QString& text);

// An RFC 5322 date-time with the local offset: "Tue, 03 Mar 2026 09:05:00 +0100".
QByteArray mailDate(const QDateTime& when);

} // namespace ostrel
