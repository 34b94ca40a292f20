#include "core/db/background_indexer.h"

#include "core/db/message_search_index.h"
#include "core/db/sql_connection.h"
#include "core/errors/database_exception.h"

namespace ostrel {

BackgroundIndexer::BackgroundIndexer(SearchIndexingPace pace, std::chrono::milliseconds busyTimeout,
    OpenConnection connection, RequestWaiting requestWaiting, QObject* parent)
    : QObject(parent)
    , m_pace(pace)
    , m_busyTimeout(busyTimeout)
    , m_connection(std::move(connection))
    , m_requestWaiting(std::move(requestWaiting))
    , m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(m_pace.quietPeriod);
    connect(m_quiet, &QTimer::timeout, this, &BackgroundIndexer::indexWhileQuiet);
    m_sinceSlice.start();
}

void BackgroundIndexer::afterRequest()
{
    if (!m_pace.inBackground) {
        return;
    }
    ++m_requests;
    m_marksLeft = true;
    if (std::chrono::nanoseconds(m_sinceSlice.nsecsElapsed()) >= m_pace.longestPause) {
        indexSlice();
    }
    m_quiet->start();
}

void BackgroundIndexer::indexWhileQuiet()
{
    if (m_requestWaiting() || !indexSlice()) {
        // A waiting request restarts the quiet period when it has run.
        return;
    }
    // The next slice queues behind whatever request came meanwhile, and is
    // dropped when one did: the quiet period starts again after it.
    QMetaObject::invokeMethod(
        this,
        [this, requests = m_requests] {
            if (requests == m_requests) {
                indexWhileQuiet();
            }
        },
        Qt::QueuedConnection);
}

bool BackgroundIndexer::indexSlice()
{
    auto* sql = m_connection();
    if (sql == nullptr || !m_marksLeft) {
        return false;
    }
    m_sinceSlice.restart();
    // A slice never waits for another program's write lock: the requests
    // behind it would wait as long. It tries again after the next request.
    sql->setBusyTimeout(std::chrono::milliseconds::zero());
    try {
        m_marksLeft = message_search_index::indexSome(*sql, m_pace.sliceBudget);
    } catch (const DatabaseException&) {
        // Locked, full or unwritable: the marks stay, and nothing waits on
        // the index but the speed of searches.
        m_marksLeft = false;
    }
    sql->setBusyTimeout(m_busyTimeout);
    return m_marksLeft;
}

} // namespace ostrel
