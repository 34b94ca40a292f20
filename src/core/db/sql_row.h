#pragma once

#include "core/db/sql_value.h"

#include <optional>

namespace ostrel {

// One result row, its columns in the order of the SELECT list.
class SqlRow {
public:
    explicit SqlRow(QList<SqlValue> values)
        : m_values(std::move(values))
    {
    }

    int size() const { return static_cast<int>(m_values.size()); }
    const SqlValue& value(int column) const { return m_values.at(column); }
    bool isNull(int column) const { return std::holds_alternative<std::monostate>(value(column)); }

    // Typed reads raise DatabaseException when the column holds another kind
    // of value; NULL reads as absent in the optional forms.
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    std::optional<qint64> optionalInteger(int column) const;

private:
    QList<SqlValue> m_values;
};

} // namespace ostrel
