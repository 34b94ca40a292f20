#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel {

class SqlConnection;

// What a database file holds, for diagnostics: its schema version, its tables,
// its virtual tables (the search index; the tables SQLite keeps for them are
// left out) and its named indexes, each in creation order.
struct SchemaInfo {
    struct Index {
        QString name;
        QString table;

        bool operator==(const Index&) const = default;
    };

    qint64 version = 0;
    QStringList tables;
    QStringList virtualTables;
    QList<Index> indexes;

    static SchemaInfo read(SqlConnection& connection);
};

} // namespace ostrel
