#pragma once

#include "core/async/outcome.h"
#include "core/db/database_worker.h"
#include "core/db/search_indexing_pace.h"
#include "core/db/sql_connection.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPromise>
#include <QString>
#include <QThread>

#include <memory>
#include <type_traits>

namespace ostrel {

// The one local database: an SQLCipher file on a connection of its own
// thread. Requests run one at a time in the order they were issued; each
// completes on the caller's thread, raising the worker's exception unchanged
// (DatabaseException for SQL failures). The file is opened, keyed and
// migrated by the first request.
class AppDatabase {
public:
    // "mail.db" in the per-user application data directory.
    static QString defaultPath();

    // Creates the handle at once; the file is opened by the first request.
    static std::shared_ptr<AppDatabase> open(QString key, QString path = defaultPath(),
                                             SearchIndexingPace searchIndexing = {});

    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;
    // Lets the requests already issued finish, then closes the connection.
    ~AppDatabase();

    const QString& path() const { return m_path; }

    // Runs `work(SqlConnection&)` on the database thread as one request, so
    // nothing else runs between its statements.
    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> run(Fn work);

    // Runs `work` inside BEGIN … COMMIT as one request; an exception rolls
    // it back and reaches the caller.
    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> transaction(Fn work);

    // The same, synced to disk before it answers (see inDurableTransaction).
    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> durableTransaction(Fn work);

    QCoro::Task<QList<SqlRow>> query(QString sql, SqlParams params = {});
    QCoro::Task<int> execute(QString sql, SqlParams params = {});
    QCoro::Task<void> upsert(SqlUpsert upsert);

    // Indexes every message not yet indexed for search, as one request (of
    // many transactions); searches find the same either way.
    QCoro::Task<void> finishSearchIndex();

private:
    AppDatabase(QString path, QString key, SearchIndexingPace searchIndexing);
    void post(DatabaseWorker::Job job);

    QString m_path;
    QThread m_thread;
    DatabaseWorker* m_worker;
};

template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> AppDatabase::run(Fn work)
{
    using Result = std::invoke_result_t<Fn&, SqlConnection&>;
    auto promise = std::make_shared<QPromise<Outcome<Result>>>();
    auto future = promise->future();
    promise->start();
    post([promise, work = std::move(work)](DatabaseWorker& worker) mutable {
        promise->addResult(Outcome<Result>::capture([&] { return work(worker.connection()); }));
        promise->finish();
    });
    auto outcome = co_await future;
    co_return outcome.take();
}

template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> AppDatabase::transaction(Fn work)
{
    return run([work = std::move(work)](SqlConnection& connection) { return connection.inTransaction(work); });
}

template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> AppDatabase::durableTransaction(Fn work)
{
    return run([work = std::move(work)](SqlConnection& connection) { return connection.inDurableTransaction(work); });
}

} // namespace ostrel
