#pragma once

#include "core/db/sql_row.h"
#include "core/db/sql_upsert.h"
#include "core/db/sql_value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

// One SQLite (SQLCipher) connection, used from one thread. Every failure is
// raised as DatabaseException carrying SQLite's own message; a failed
// statement leaves the database as it was before it. Statements are kept
// prepared for reuse, by their text.
class SqlConnection {
public:
    // Opens (creating when missing) the file; SQLite reads nothing yet.
    static SqlConnection open(const QString& path);

    SqlConnection(SqlConnection&& other) noexcept;
    SqlConnection& operator=(SqlConnection&& other) noexcept;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;
    ~SqlConnection();

    // Runs one or more statements without parameters (pragmas, DDL).
    void exec(const QString& sql);
    // Runs one statement with its parameters bound in order (?1, ?2, …).
    QList<SqlRow> query(const QString& sql, const SqlParams& params = {});
    // Runs one statement and hands each result row to `visit` as it is read,
    // until there is none left or `visit` returns false.
    void forEach(const QString& sql, const SqlParams& params, const std::function<bool(const SqlRow&)>& visit);
    // Runs one statement and returns the number of rows it changed.
    int execute(const QString& sql, const SqlParams& params = {});
    void upsert(const SqlUpsert& upsert);
    // How long a statement waits for another connection's lock before it
    // fails with "database is locked"; zero fails at once.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Makes `function` callable from this connection's SQL as name(text): a
    // deterministic function of one text that returns text, NULL for NULL.
    // Known to this connection only, so no stored schema may use it.
    using TextFunction = QString (*)(const QString&);
    void defineTextFunction(const char* name, TextFunction function);

    // Runs `work` between BEGIN and COMMIT; any exception rolls everything
    // back and is rethrown unchanged.
    template <typename Fn>
    std::invoke_result_t<Fn&, SqlConnection&> inTransaction(Fn work);
    // The same, with the commit synced to disk before it returns (synchronous
    // FULL for this transaction only): a power loss right after cannot undo
    // it. For the few writes whose loss would repeat something outside.
    template <typename Fn>
    std::invoke_result_t<Fn&, SqlConnection&> inDurableTransaction(Fn work);

private:
    // Puts back the connection's usual syncing when a durable transaction ends.
    class DurableCommits {
    public:
        explicit DurableCommits(SqlConnection& connection);
        ~DurableCommits();
        DurableCommits(const DurableCommits&) = delete;
        DurableCommits& operator=(const DurableCommits&) = delete;

    private:
        SqlConnection& m_connection;
        qint64 m_usualLevel;
    };

    explicit SqlConnection(sqlite3* handle);
    void rollbackQuietly() noexcept;
    void close() noexcept;

    sqlite3* m_handle = nullptr;
    // Prepared statements kept for reuse, by SQL text.
    QHash<QString, sqlite3_stmt*> m_statements;
};

template <typename Fn>
std::invoke_result_t<Fn&, SqlConnection&> SqlConnection::inTransaction(Fn work)
{
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&, SqlConnection&>>) {
            work(*this);
            exec(QStringLiteral("COMMIT"));
        } else {
            auto result = work(*this);
            exec(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

template <typename Fn>
std::invoke_result_t<Fn&, SqlConnection&> SqlConnection::inDurableTransaction(Fn work)
{
    const DurableCommits durable(*this);
    return inTransaction(std::move(work));
}

} // namespace ostrel
