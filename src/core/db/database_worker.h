#pragma once

#include "core/db/search_indexing_pace.h"
#include "core/db/sql_connection.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace ostrel {

class BackgroundIndexer;

// Lives on the database thread and owns its one connection. Jobs arrive in
// the order they were posted and run one at a time. The file is opened and
// keyed by the first job that asks for the connection; when that fails, the
// job gets the error and the next job tries again. Between jobs it indexes
// messages for search, at the given pace.
class DatabaseWorker final : public QObject {
public:
    using Job = std::function<void(DatabaseWorker&)>;

    DatabaseWorker(QString path, QString key, SearchIndexingPace pace);

    // From any thread: queues the job behind those already queued.
    void enqueue(Job job);
    // The open connection; opens, keys and migrates the file on first use.
    SqlConnection& connection();
    void close();

private:
    void run(const Job& job);
    void assertOnOwnThread() const;
    SqlConnection openConnection() const;

    QString m_path;
    QString m_key;
    std::optional<SqlConnection> m_connection;
    // Jobs queued and not yet started.
    std::atomic<int> m_waiting = 0;
    BackgroundIndexer* m_indexer;
};

} // namespace ostrel
