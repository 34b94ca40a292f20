#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace ostrel {

// A value bound to or read from SQLite: NULL, an integer or text. The schema
// holds nothing else (dates are integer seconds, booleans 0 or 1).
using SqlValue = std::variant<std::monostate, qint64, QString>;
using SqlParams = QList<SqlValue>;

inline SqlValue sqlNull()
{
    return std::monostate{};
}

// Absent optionals bind as NULL.
template <typename T>
SqlValue sqlValueOf(const std::optional<T>& value)
{
    return value ? SqlValue(*value) : sqlNull();
}

} // namespace ostrel
