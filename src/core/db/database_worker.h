#pragma once

#include "core/db/sql_connection.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// Lives on the database thread and owns its one connection. Jobs arrive in
// the order they were posted and run one at a time. The file is opened and
// keyed by the first job that asks for the connection; when that fails, the
// job gets the error and the next job tries again.
class DatabaseWorker final : public QObject {
public:
    using Job = std::function<void(DatabaseWorker&)>;

    DatabaseWorker(QString path, QString key);

    void run(const Job& job);
    // The open connection; opens, keys and migrates the file on first use.
    SqlConnection& connection();
    void close();

private:
    void assertOnOwnThread() const;
    SqlConnection openConnection() const;

    QString m_path;
    QString m_key;
    std::optional<SqlConnection> m_connection;
};

} // namespace ostrel
