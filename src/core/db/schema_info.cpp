#include "core/db/schema_info.h"

#include "core/db/sql_connection.h"

namespace ostrel {

SchemaInfo SchemaInfo::read(SqlConnection& connection)
{
    SchemaInfo info;
    info.version = connection.query(QStringLiteral("PRAGMA user_version")).first().integer(0);
    // SQLite's own objects (primary-key autoindexes) are left out.
    const auto rows = connection.query(QStringLiteral(R"(SELECT "type", "name", "tbl_name" FROM "sqlite_master" )"
                                                      R"(WHERE "name" NOT LIKE 'sqlite\_%' ESCAPE '\' )"
                                                      R"(AND "type" IN ('table', 'index') ORDER BY "rowid")"));
    for (const auto& row : rows) {
        if (row.text(0) == QLatin1String("table")) {
            info.tables.append(row.text(1));
        } else {
            info.indexes.append({row.text(1), row.text(2)});
        }
    }
    return info;
}

} // namespace ostrel
