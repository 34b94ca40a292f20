#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

// The day separator of a list row: "Today", "Yesterday", "Mar 4", or
// "Dec 31, 2025" for another year; "Earlier" when there is no date. Days are
// local calendar days, so a daylight-saving change never shifts a label.
QString dayLabel(const std::optional<QDateTime>& date, const QDateTime& now);

} // namespace ostrel
