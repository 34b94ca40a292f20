#include "core/db/database_worker.h"

#include "core/db/app_schema.h"
#include "core/db/background_indexer.h"
#include "core/db/message_search_index.h"
#include "core/errors/database_exception.h"
#include "core/storage/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace ostrel {
namespace {

// Pages kept decrypted in memory, in KiB (SQLite's negative cache_size). The
// default 2 MiB makes every list query and search re-read and re-decrypt the
// same pages; the cache only grows as pages are actually read.
constexpr int kPageCacheKiB = 256 * 1024;

// How long a statement waits for another program (an sqlcipher shell, a
// second copy of this one) to release its lock before failing with
// "database is locked".
constexpr std::chrono::milliseconds kBusyTimeout {5000};

QString keyPragma(const QString& key)
{
    // The key is base64url and has no quote; doubling quotes keeps the
    // literal intact for any text all the same.
    return QStringLiteral("PRAGMA key = '%1';").arg(QString(key).replace(QLatin1Char('\''), QLatin1String("''")));
}

} // namespace

DatabaseWorker::DatabaseWorker(QString path, QString key, SearchIndexingPace pace)
    : m_path(std::move(path))
    , m_key(std::move(key))
    // A child, so it moves to the database thread with the worker.
    , m_indexer(new BackgroundIndexer(
          pace, kBusyTimeout, [this] { return m_connection ? &*m_connection : nullptr; },
          [this] { return m_waiting.load() > 0; }, this))
{
}

void DatabaseWorker::enqueue(Job job)
{
    ++m_waiting;
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)] { run(job); }, Qt::QueuedConnection);
}

void DatabaseWorker::assertOnOwnThread() const
{
    // The connection must only ever be touched from the database thread.
    if (QThread::currentThread() != thread()) {
        qFatal("DatabaseWorker used outside the database thread");
    }
}

void DatabaseWorker::run(const Job& job)
{
    assertOnOwnThread();
    --m_waiting;
    job(*this);
    m_indexer->afterRequest();
}

SqlConnection& DatabaseWorker::connection()
{
    assertOnOwnThread();
    if (!m_connection) {
        m_connection.emplace(openConnection());
    }
    return *m_connection;
}

void DatabaseWorker::close()
{
    assertOnOwnThread();
    m_connection.reset();
}

SqlConnection DatabaseWorker::openConnection() const
{
    const auto directory = QFileInfo(m_path).absolutePath();
    if (!private_files::makePrivateDirectory(directory)) {
        throw DatabaseException(0, QStringLiteral("Could not create the directory %1.").arg(directory));
    }
    // SQLite reads an empty file as a new database, and makes the log and
    // the shared-memory file with the database file's permissions; files of
    // earlier versions were readable by others.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString path = m_path + QLatin1String(suffix);
        if ((*suffix == '\0' || QFile::exists(path)) && !private_files::makeOwnerOnlyFile(path)) {
            throw DatabaseException(0, QStringLiteral("Could not make %1 private.").arg(path));
        }
    }
    auto connection = SqlConnection::open(m_path);
    // The key must come first: nothing may read the file before it.
    connection.exec(keyPragma(m_key));
    connection.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
    connection.setBusyTimeout(kBusyTimeout);
    // SQLCipher writes its own errors ("hmac check failed" for a wrong key)
    // to stderr. The first key of the process installs that default log
    // level, so the level is lowered after the key, before any page is read;
    // the setting is process-wide and stays once set.
    connection.exec(QStringLiteral("PRAGMA cipher_log_level = NONE;"));
    connection.exec(QStringLiteral("PRAGMA cache_size = -%1;").arg(kPageCacheKiB));
    // Sorts and temporary indexes stay in memory, never in a file in the clear.
    connection.exec(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    message_search_index::prepareConnection(connection);
    // The first statement that reads the file: a wrong key fails here.
    app_schema::prepare(connection);
    // Write-ahead logging: a commit appends to the log and, with
    // synchronous NORMAL, syncs nothing; the log is synced when it is copied
    // back into the file. A crash of the program keeps every committed
    // transaction; a power loss may take back the last ones committed, whole
    // and in order, and never leaves half of one or a damaged file. Readers
    // no longer wait for a writer. The mode is kept in the file, so setting
    // it again writes nothing.
    connection.exec(QStringLiteral("PRAGMA journal_mode = WAL;"));
    connection.exec(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    return connection;
}

} // namespace ostrel
