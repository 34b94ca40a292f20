/*
 * Wraps the SQLite C API in Qt strings, variants and exceptions. query, forEach and execute share
 * one path: a Statement is taken from the connection's cache or prepared, its parameters are
 * bound, and it is stepped. exec goes around both and hands its text straight to sqlite3_exec. The
 * cached statements belong to the handle, so the two move together and are closed together.
 */
#include "core/db/sql_connection.h"

#include "core/errors/database_exception.h"

#include <sqlite3.h>

#include <utility>

namespace ostrel {
namespace {

// The mask reduces an extended code to its primary one: SQLITE_BUSY_SNAPSHOT, 517, becomes 517 &
// 0xff = 5, SQLITE_BUSY. The message is the handle's latest, so this has to run before another
// call on the handle replaces it.
[[noreturn]] void raise(sqlite3* handle, int code)
{
    throw DatabaseException(code & 0xff, QString::fromUtf8(sqlite3_errmsg(handle)));
}

// Statements kept prepared per connection: preparing costs about as much as
// running a small write. The store's statements are a small fixed set;
// beyond this many, statements are prepared for one use.
constexpr qsizetype kMostKeptStatements = 128;

// Compiles only the first statement of the text, as no tail pointer is passed; a text of several
// statements belongs in exec.
sqlite3_stmt* prepare(sqlite3* handle, const QString& sql, unsigned int flags)
{
    const auto text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int code
        = sqlite3_prepare_v3(handle, text.constData(), static_cast<int>(text.size()), flags, &statement, nullptr);
    if (code != SQLITE_OK) {
        raise(handle, code);
    }
    return statement;
}

// A prepared statement in use: one the connection keeps is reset and its
// bindings cleared on every path out, one prepared for this use only is
// finalized.
class Statement {
public:
    Statement(sqlite3* handle, const QString& sql, QHash<QString, sqlite3_stmt*>& kept)
        : m_handle(handle)
    {
        const auto found = kept.constFind(sql);
        // A kept statement still running (a statement issued while another
        // with the same text is read) cannot serve twice.
        if (found != kept.constEnd() && sqlite3_stmt_busy(found.value()) == 0) {
            m_statement = found.value();
            m_kept = true;
        } else if (found == kept.constEnd() && kept.size() < kMostKeptStatements) {
            m_statement = prepare(handle, sql, SQLITE_PREPARE_PERSISTENT);
            kept.insert(sql, m_statement);
            m_kept = true;
        } else {
            // Reached when the kept statement with this text is still being read, or when the text
            // is new and 128 are kept already. m_kept stays false, so the destructor finalizes it.
            m_statement = prepare(handle, sql, 0);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement()
    {
        // The reset ends a read that stopped early, as when forEach's visitor returns false or
        // throws; otherwise the statement would still count as busy at its next use. It leaves the
        // bindings alone, hence the second call: a later run given fewer parameters would see this
        // run's values.
        if (m_kept) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        } else {
            sqlite3_finalize(m_statement);
        }
    }

    void bind(const SqlParams& params)
    {
        for (int i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1: params.at(0) goes to ?1. A parameter without a
            // value stays NULL, while a value without a parameter fails with SQLITE_RANGE and
            // raises.
            const int index = i + 1;
            const int code = std::visit([&](const auto& value) { return bindOne(index, value); }, params.at(i));
            if (code != SQLITE_OK) {
                raise(m_handle, code);
            }
        }
    }

    // Steps once; false when the statement has no further row.
    bool step()
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW) {
            return true;
        }
        if (code == SQLITE_DONE) {
            return false;
        }
        raise(m_handle, code);
    }

    // Valid only after step() returned true. The values are copied, because SQLite's column memory
    // does not outlast the next step or reset.
    SqlRow row() const
    {
        const int count = sqlite3_column_count(m_statement);
        QList<SqlValue> values;
        values.reserve(count);
        for (int column = 0; column < count; ++column) {
            values.append(columnValue(column));
        }
        return SqlRow(std::move(values));
    }

private:
    int bindOne(int index, std::monostate) { return sqlite3_bind_null(m_statement, index); }
    int bindOne(int index, qint64 value) { return sqlite3_bind_int64(m_statement, index, value); }
    int bindOne(int index, const QString& value)
    {
        const auto text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; text is destroyed on return,
        // before the statement is stepped.
        return sqlite3_bind_text64(m_statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    SqlValue columnValue(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return sqlNull();
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_TEXT: {
            // sqlite3_column_text comes before sqlite3_column_bytes: it settles the UTF-8 form
            // whose length the second call then reports.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
        }
        default:
            throw DatabaseException(0, QStringLiteral("Column %1 holds a real number or a blob, which this "
                                                      "program never stores.")
                                           .arg(column));
        }
    }

    sqlite3* m_handle;
    // Owned by the connection's cache when m_kept is true, by this object otherwise.
    sqlite3_stmt* m_statement = nullptr;
    bool m_kept = false;
};

// The callback behind every function defineTextFunction registers; the TextFunction pointer
// travels as the user data. NULL is answered here, so the function is never called for it.
void callTextFunction(sqlite3_context* context, int /*argc*/, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto input = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const auto function = reinterpret_cast<SqlConnection::TextFunction>(sqlite3_user_data(context));
    const auto output = function(input).toUtf8();
    sqlite3_result_text64(context, output.constData(), static_cast<sqlite3_uint64>(output.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

} // namespace

SqlConnection SqlConnection::open(const QString& path)
{
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr);
    // SQLite usually hands back a handle even when opening fails, and that one must be closed too.
    // Taking ownership before the check leaves this to the destructor when an exception is thrown.
    // Without a handle there is no sqlite3_errmsg to ask, so the text comes from the code alone.
    SqlConnection connection(handle);
    if (code != SQLITE_OK) {
        if (handle == nullptr) {
            throw DatabaseException(code, QString::fromUtf8(sqlite3_errstr(code)));
        }
        raise(handle, code);
    }
    return connection;
}

SqlConnection::SqlConnection(sqlite3* handle)
    : m_handle(handle)
{
}

// The source is left with a null handle and an empty cache, so its destructor has nothing to
// finalize, and sqlite3_close_v2 ignores null.
SqlConnection::SqlConnection(SqlConnection&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_statements(std::exchange(other.m_statements, {}))
{
}

SqlConnection& SqlConnection::operator=(SqlConnection&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_statements = std::exchange(other.m_statements, {});
    }
    return *this;
}

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::close() noexcept
{
    // Statements go first: with one left unfinalized, sqlite3_close_v2 would keep the connection
    // alive behind the scenes until it was gone.
    for (auto* statement : std::as_const(m_statements)) {
        sqlite3_finalize(statement);
    }
    m_statements.clear();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

void SqlConnection::exec(const QString& sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // SQLite allocates the message, so it is copied and freed before the throw. It may be
        // null, and the code's general text then takes its place.
        const auto text = message != nullptr ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_free(message);
        throw DatabaseException(code & 0xff, text);
    }
}

// Reads all rows before returning, so the statement is free again while the caller walks the
// result and may run further SQL. forEach, by contrast, keeps its statement open while visit runs.
QList<SqlRow> SqlConnection::query(const QString& sql, const SqlParams& params)
{
    Statement statement(m_handle, sql, m_statements);
    statement.bind(params);
    QList<SqlRow> rows;
    while (statement.step()) {
        rows.append(statement.row());
    }
    return rows;
}

void SqlConnection::forEach(const QString& sql, const SqlParams& params,
                            const std::function<bool(const SqlRow&)>& visit)
{
    Statement statement(m_handle, sql, m_statements);
    statement.bind(params);
    while (statement.step()) {
        if (!visit(statement.row())) {
            return;
        }
    }
}

int SqlConnection::execute(const QString& sql, const SqlParams& params)
{
    Statement statement(m_handle, sql, m_statements);
    statement.bind(params);
    while (statement.step()) {
    }
    // Only INSERT, UPDATE and DELETE set this count; after any other statement it is still that of
    // an earlier write.
    return sqlite3_changes(m_handle);
}

void SqlConnection::upsert(const SqlUpsert& upsert)
{
    execute(upsert.statement(), upsert.params());
}

void SqlConnection::setBusyTimeout(std::chrono::milliseconds timeout)
{
    const int code = sqlite3_busy_timeout(m_handle, static_cast<int>(timeout.count()));
    if (code != SQLITE_OK) {
        raise(m_handle, code);
    }
}

void SqlConnection::defineTextFunction(const char* name, TextFunction function)
{
    const int code = sqlite3_create_function_v2(m_handle, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                reinterpret_cast<void*>(function), callTextFunction, nullptr, nullptr,
                                                nullptr);
    if (code != SQLITE_OK) {
        raise(m_handle, code);
    }
}

// The usual level is read before FULL replaces it. SQLite refuses to change this setting inside a
// transaction, so inDurableTransaction creates the object before BEGIN, and its scope ends after
// COMMIT or rollback.
SqlConnection::DurableCommits::DurableCommits(SqlConnection& connection)
    : m_connection(connection)
    , m_usualLevel(connection.query(QStringLiteral("PRAGMA synchronous")).constFirst().integer(0))
{
    m_connection.exec(QStringLiteral("PRAGMA synchronous = FULL;"));
}

SqlConnection::DurableCommits::~DurableCommits()
{
    // A pragma outside a transaction that names a valid level does not fail.
    const auto restore = QStringLiteral("PRAGMA synchronous = %1;").arg(m_usualLevel).toUtf8();
    // Calls SQLite directly, because the member exec can throw and a destructor must not.
    sqlite3_exec(m_connection.m_handle, restore.constData(), nullptr, nullptr, nullptr);
}

void SqlConnection::rollbackQuietly() noexcept
{
    // A failed COMMIT or a statement error may already have ended the
    // transaction; only an open one is rolled back.
    if (sqlite3_get_autocommit(m_handle) == 0) {
        // The result is ignored, so that the exception inTransaction rethrows remains the one
        // reported.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

} // namespace ostrel
