/*
 * Builds one INSERT with a conflict clause from columns added one at a time. key, set and
 * insertOnly all end in add, which keeps names and values in step, so the i-th column is bound to
 * ?i. key and set also note the name for the conflict target or the update list.
 */
#include "core/db/sql_upsert.h"

namespace ostrel {
namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quotedList(const QStringList& identifiers)
{
    QStringList parts;
    for (const auto& identifier : identifiers) {
        parts.append(quoted(identifier));
    }
    return parts.join(QLatin1String(", "));
}

} // namespace

SqlUpsert::SqlUpsert(QString table)
    : m_table(std::move(table))
{
}

SqlUpsert& SqlUpsert::add(QString column, SqlValue value)
{
    m_columns.append(std::move(column));
    m_params.append(std::move(value));
    return *this;
}

SqlUpsert& SqlUpsert::key(QString column, SqlValue value)
{
    m_keyColumns.append(column);
    return add(std::move(column), std::move(value));
}

SqlUpsert& SqlUpsert::set(QString column, SqlValue value)
{
    m_updatedColumns.append(column);
    return add(std::move(column), std::move(value));
}

SqlUpsert& SqlUpsert::insertOnly(QString column, SqlValue value)
{
    return add(std::move(column), std::move(value));
}

// For table t with key id and set name, the part after VALUES (?1, ?2) reads ON CONFLICT ("id") DO
// UPDATE SET "name" = excluded."name" WHERE "name" IS NOT excluded."name".
QString SqlUpsert::statement() const
{
    QStringList placeholders;
    for (int i = 1; i <= m_columns.size(); ++i) {
        placeholders.append(QLatin1Char('?') + QString::number(i));
    }
    auto sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO ")
                   .arg(quoted(m_table), quotedList(m_columns), placeholders.join(QLatin1String(", ")),
                        quotedList(m_keyColumns));
    if (m_updatedColumns.isEmpty()) {
        return sql + QLatin1String("NOTHING");
    }
    // The WHERE skips rewriting a row whose values are already the given
    // ones: the result is the same, and an unchanged row costs no write.
    QStringList assignments;
    QStringList changes;
    for (const auto& column : m_updatedColumns) {
        assignments.append(QStringLiteral("%1 = excluded.%1").arg(quoted(column)));
        // IS NOT treats NULL as a value: a stored NULL against a new 'a' is true and the row is
        // updated, where <> would give NULL and skip it.
        changes.append(QStringLiteral("%1 IS NOT excluded.%1").arg(quoted(column)));
    }
    return sql + QStringLiteral("UPDATE SET %1 WHERE %2")
                     .arg(assignments.join(QLatin1String(", ")), changes.join(QLatin1String(" OR ")));
}

} // namespace ostrel
