#include "core/db/app_database.h"

#include "core/db/message_search_index.h"

#include <QDir>
#include <QStandardPaths>

namespace ostrel {

QString AppDatabase::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("mail.db"));
}

std::shared_ptr<AppDatabase> AppDatabase::open(QString key, QString path, SearchIndexingPace searchIndexing)
{
    return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(path), std::move(key), searchIndexing));
}

AppDatabase::AppDatabase(QString path, QString key, SearchIndexingPace searchIndexing)
    : m_path(path)
    , m_worker(new DatabaseWorker(std::move(path), std::move(key), searchIndexing))
{
    m_thread.setObjectName(QStringLiteral("ostrel-database"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AppDatabase::~AppDatabase()
{
    // Queued behind every request issued so far, so none of them is dropped.
    post([](DatabaseWorker& worker) {
        worker.close();
        worker.thread()->quit();
    });
    m_thread.wait();
}

void AppDatabase::post(DatabaseWorker::Job job)
{
    m_worker->enqueue(std::move(job));
}

QCoro::Task<QList<SqlRow>> AppDatabase::query(QString sql, SqlParams params)
{
    return run([sql = std::move(sql), params = std::move(params)](SqlConnection& connection) {
        return connection.query(sql, params);
    });
}

QCoro::Task<int> AppDatabase::execute(QString sql, SqlParams params)
{
    return run([sql = std::move(sql), params = std::move(params)](SqlConnection& connection) {
        return connection.execute(sql, params);
    });
}

QCoro::Task<void> AppDatabase::upsert(SqlUpsert upsert)
{
    return run([upsert = std::move(upsert)](SqlConnection& connection) { connection.upsert(upsert); });
}

QCoro::Task<void> AppDatabase::finishSearchIndex()
{
    return run([](SqlConnection& connection) {
        // Long transactions: whatever comes next waits for the whole request anyway.
        while (message_search_index::indexSome(connection, std::chrono::seconds(1))) {
        }
    });
}

} // namespace ostrel
