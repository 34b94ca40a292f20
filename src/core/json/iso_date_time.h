#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

// Local date-time text without a zone suffix, as stored inside JSON:
// "2026-03-29T02:30:00.000" — milliseconds always, microseconds only when not
// zero (QDateTime carries milliseconds, so they never appear when writing).
QString toIsoLocalText(const QDateTime& dateTime);

// The same local text followed by the local offset from UTC ("+01:00"). A
// local time of the hour that repeats when clocks go back names two moments;
// the offset keeps the one that was meant.
QString toIsoLocalTextWithOffset(const QDateTime& dateTime);

// Reads "YYYY-MM-DD", optionally followed by "T" or a space and
// "HH:MM[:SS[.fraction]]" and a zone ("Z" or "±HH[:MM]"). Text without a
// zone is local time; a zoned value is converted to local time. Digits
// beyond milliseconds are dropped. Returns nothing for anything else.
std::optional<QDateTime> parseIsoLocalText(const QString& text);

} // namespace ostrel
