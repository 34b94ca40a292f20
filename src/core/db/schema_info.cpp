#include "core/db/schema_info.h"

#include "core/db/sql_connection.h"

#include <QHash>

namespace ostrel {

SchemaInfo SchemaInfo::read(SqlConnection& connection)
{
    SchemaInfo info;
    info.version = connection.query(QStringLiteral("PRAGMA user_version")).first().integer(0);
    QHash<QString, QString> tableKinds;
    for (const auto& row : connection.query(QStringLiteral(R"(SELECT "name", "type" FROM pragma_table_list)"))) {
        tableKinds.insert(row.text(0), row.text(1));
    }
    // SQLite's own objects (primary-key autoindexes) are left out.
    const auto rows = connection.query(QStringLiteral(R"(SELECT "type", "name", "tbl_name" FROM "sqlite_master" )"
                                                      R"(WHERE "name" NOT LIKE 'sqlite\_%' ESCAPE '\' )"
                                                      R"(AND "type" IN ('table', 'index') ORDER BY "rowid")"));
    for (const auto& row : rows) {
        if (row.text(0) == QLatin1String("table")) {
            // sqlite_master says "table" for ordinary, virtual and shadow tables alike, so the
            // kind comes from the map. message_search goes to virtualTables, while a shadow table
            // such as message_search_data matches neither branch and is dropped.
            const auto kind = tableKinds.value(row.text(1));
            if (kind == QLatin1String("virtual")) {
                info.virtualTables.append(row.text(1));
            } else if (kind != QLatin1String("shadow")) {
                info.tables.append(row.text(1));
            }
        } else {
            info.indexes.append({row.text(1), row.text(2)});
        }
    }
    return info;
}

} // namespace ostrel
