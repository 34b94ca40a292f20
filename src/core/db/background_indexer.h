#pragma once

#include "core/db/search_indexing_pace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace ostrel {

class SqlConnection;

// Indexes the messages marked unindexed on the database thread, a slice at
// a time, while no request is waiting (SearchIndexingPace says when). Lives
// on that thread; the database worker tells it about every request it ran.
class BackgroundIndexer final : public QObject {
public:
    // The open connection, or nullptr while the file is not open: the
    // indexer never opens it itself.
    using OpenConnection = std::function<SqlConnection*()>;
    using RequestWaiting = std::function<bool()>;

    BackgroundIndexer(SearchIndexingPace pace, std::chrono::milliseconds busyTimeout, OpenConnection connection,
        RequestWaiting requestWaiting, QObject* parent);

    // A request has just run (and may have marked messages).
    void afterRequest();

private:
    void indexWhileQuiet();
    // One slice; whether marks are left.
    bool indexSlice();

    SearchIndexingPace m_pace;
    std::chrono::milliseconds m_busyTimeout;
    OpenConnection m_connection;
    RequestWaiting m_requestWaiting;
    // A child, so it moves to the database thread with the indexer.
    QTimer* m_quiet;
    QElapsedTimer m_sinceSlice;
    quint64 m_requests = 0;
    bool m_marksLeft = false;
};

} // namespace ostrel
