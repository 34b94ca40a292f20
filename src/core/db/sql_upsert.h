#pragma once

#include "core/db/sql_value.h"

#include <QString>
#include <QStringList>

namespace ostrel {

// INSERT … ON CONFLICT (key) DO UPDATE SET exactly the columns given with
// set(). Table and column names are the program's own constants; every value
// is bound as a parameter. Columns not named keep their stored value on
// update and take their default on insert.
class SqlUpsert {
public:
    explicit SqlUpsert(QString table);

    // A primary-key column (the conflict target).
    SqlUpsert& key(QString column, SqlValue value);
    // Inserted and, on conflict, replaced.
    SqlUpsert& set(QString column, SqlValue value);
    // Inserted only; a stored row keeps its value.
    SqlUpsert& insertOnly(QString column, SqlValue value);

    QString statement() const;
    const SqlParams& params() const { return m_params; }

private:
    SqlUpsert& add(QString column, SqlValue value);

    QString m_table;
    QStringList m_columns;
    QStringList m_keyColumns;
    QStringList m_updatedColumns;
    SqlParams m_params;
};

} // namespace ostrel
