// The database handle: lazy opening, keys, ordering, transactions, errors.

#include "core/errors/database_exception.h"
#include "support/await.h"
#include "support/temp_database.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ostrel {
namespace {

using testing::await;
using testing::TempDatabase;

// A table name cannot be bound as a parameter, so it is put into the statement as a quoted
// identifier. A count query gives one row even for an empty table, which is why first() can be
// used unchecked.
qint64 countOf(AppDatabase& database, const QString& table)
{
    return await(database.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table))).first().integer(0);
}

TEST(AppDatabase, OpensNothingUntilTheFirstStatement)
{
    TempDatabase temp;
    auto database = temp.open();
    // Looks at the parent folder, not the file, so it also shows that open() creates no directory.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(temp.path()).absolutePath()));

    EXPECT_EQ(countOf(*database, QStringLiteral("accounts")), 0);
    EXPECT_TRUE(QFileInfo::exists(temp.path()));
}

TEST(AppDatabase, DefaultFileIsMailDbInTheApplicationDataDirectory)
{
    EXPECT_EQ(QFileInfo(AppDatabase::defaultPath()).fileName(), QStringLiteral("mail.db"));
    EXPECT_EQ(QFileInfo(AppDatabase::defaultPath()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

TEST(AppDatabase, FileIsEncrypted)
{
    TempDatabase temp;
    auto database = temp.open();
    await(database->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES ('greeting', 'plainly visible'))")));
    // The handle is dropped before the bytes are read. In write-ahead mode a new row can stay in
    // the log until the last connection closes, and the checks below would then search a file that
    // does not hold it yet.
    database.reset();

    const auto bytes = temp.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    // An unencrypted database begins with this text and stores values and table names readably, so
    // the three checks cover the header, the data and the schema.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("plainly visible"));
    EXPECT_FALSE(bytes.contains("app_settings"));
}

TEST(AppDatabase, TheFileItsLogAndItsFolderAreTheOwnersAlone)
{
    TempDatabase temp;
    // As an earlier version left them: open to everyone.
    QDir().mkpath(QFileInfo(temp.path()).absolutePath());
    // Mode 0705: others may list and enter the folder, so the expected 0700 can only come from
    // opening the database.
    QFile::setPermissions(QFileInfo(temp.path()).absolutePath(), QFile::ReadOwner | QFile::WriteOwner
                              | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    auto database = temp.open();
    await(database->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES ('k', 'v'))")));

    // For a file the process owns, Qt reports the User flags along with the Owner ones, so both
    // sets belong in the expected value.
    EXPECT_EQ(QFile::permissions(QFileInfo(temp.path()).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser);
    // The empty suffix stands for the database file itself. The other two exist while a connection
    // is open, so the handle must stay alive through this loop.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString path = temp.path() + QLatin1String(suffix);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << path.toStdString();
    }
}

TEST(AppDatabase, WrongKeyFailsAtTheFirstStatementSilentlyAndChangesNothing)
{
    TempDatabase temp;
    auto database = temp.open();
    await(database->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES ('k', 'v'))")));
    database.reset();
    // Taken after the handle is closed, and compared below once the wrong handle is closed too, so
    // that both readings are of a file at rest.
    const auto before = temp.bytes();

    // Nothing is thrown here although the key is wrong, because the file is not touched before the
    // first statement.
    auto wrong = temp.open(QStringLiteral("another-key-entirely-another-key-entirely-xx"));
    // The second round checks that a failed opening leaves the handle failing in the same way,
    // with the same code and message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::testing::internal::CaptureStderr();
        try {
            countOf(*wrong, QStringLiteral("app_settings"));
            ADD_FAILURE() << "a wrong key was accepted";
        } catch (const DatabaseException& error) {
            EXPECT_EQ(error.code(), 26); // SQLITE_NOTADB
            EXPECT_EQ(error.message(), QStringLiteral("file is not a database"));
        }
        // SQLCipher's own "hmac check failed" lines must not reach stderr.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    wrong.reset();

    EXPECT_EQ(temp.bytes(), before);
    EXPECT_EQ(countOf(*temp.open(), QStringLiteral("app_settings")), 1);
}

TEST(AppDatabase, EmptyKeyIsRefusedAndNoPlainFileIsWritten)
{
    TempDatabase temp;
    auto database = temp.open(QString());
    // Without a key SQLCipher works as ordinary SQLite and would write a plain file, so the
    // refusal has to come before the first statement takes effect.
    EXPECT_THROW(countOf(*database, QStringLiteral("accounts")), DatabaseException);
    database.reset();
    EXPECT_FALSE(temp.bytes().startsWith("SQLite format 3"));
}

TEST(AppDatabase, SqlErrorsCarrySqliteMessageAndLeaveTheDataAsItWas)
{
    TempDatabase temp;
    auto database = temp.open();
    try {
        await(database->query(QStringLiteral("SELECT * FROM nowhere")));
        ADD_FAILURE() << "no error";
    } catch (const DatabaseException& error) {
        // Code 1 is SQLite's general SQL error. The message tells what went wrong, and text() puts
        // the exception's name in front of it.
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.text(), QStringLiteral("DatabaseException: no such table: nowhere"));
    }

    // The account and the mailbox exist so that every case below breaks a single rule: an unknown
    // account, an unknown mailbox, or a flag outside 0 and 1.
    await(database->execute(QStringLiteral(R"(INSERT INTO "accounts" ("id", "email", "provider_type") )"
                                           R"(VALUES ('a@example.com', 'a@example.com', 'gmail'))")));
    await(database->execute(QStringLiteral(R"(INSERT INTO "mailboxes" ("id", "account_id", "remote_id", "name") )"
                                           R"(VALUES ('INBOX', 'a@example.com', 'INBOX', 'INBOX'))")));
    const auto insertMessage = QStringLiteral(
        R"(INSERT INTO "messages" ("id", "account_id", "mailbox_id", "remote_id", "from_address", "is_read") )"
        R"(VALUES (?1, ?2, ?3, '1', 'c@example.com', ?4))");
    struct Case {
        QString account;
        QString mailbox;
        qint64 isRead;
        QString message;
    };
    const std::vector<Case> cases{
        {QStringLiteral("nobody@example.com"), QStringLiteral("INBOX"), 0,
         QStringLiteral("FOREIGN KEY constraint failed")},
        {QStringLiteral("a@example.com"), QStringLiteral("NOWHERE"), 0, QStringLiteral("FOREIGN KEY constraint failed")},
        {QStringLiteral("a@example.com"), QStringLiteral("INBOX"), 2,
         QStringLiteral("CHECK constraint failed: is_read")},
    };
    // The cases can share the id "m" because none of the rows may be stored; one that slipped
    // through would also show in the final count.
    for (const auto& c : cases) {
        try {
            await(database->execute(insertMessage, {QStringLiteral("m"), c.account, c.mailbox, c.isRead}));
            ADD_FAILURE() << "accepted " << c.account.toStdString();
        } catch (const DatabaseException& error) {
            // Foreign key and CHECK violations share this primary code, so the message is what
            // tells them apart.
            EXPECT_EQ(error.code(), 19); // SQLITE_CONSTRAINT
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_EQ(countOf(*database, QStringLiteral("messages")), 0);
}

TEST(AppDatabase, RequestsRunInTheOrderIssued)
{
    TempDatabase temp;
    auto database = temp.open();
    constexpr int kInserts = 300;
    std::vector<QCoro::Task<int>> inserts;
    std::vector<std::pair<int, QCoro::Task<QList<SqlRow>>>> counts;
    // All requests are issued before any result is awaited, so their order depends on the
    // database's queue and not on this loop waiting.
    for (int i = 0; i < kInserts; ++i) {
        inserts.push_back(database->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES (?1, 'v'))"),
                                            {QString::number(i)}));
        if (i % 25 == 0) {
            // Pairs the count query with the number of inserts issued ahead of it: at i = 50 that
            // is 51. A count that ran early would see fewer rows, one that ran late would see
            // more.
            counts.emplace_back(i + 1, database->query(QStringLiteral(R"(SELECT count(*) FROM "app_settings")")));
        }
    }
    for (auto& insert : inserts) {
        EXPECT_EQ(await(std::move(insert)), 1);
    }
    for (auto& [issuedBefore, count] : counts) {
        EXPECT_EQ(await(std::move(count)).first().integer(0), issuedBefore);
    }
    // In this table the rowid grows with every insert, so it gives the order in which the inserts
    // ran. Sorting by key would not: as text, "10" comes before "2".
    const auto rows = await(database->query(QStringLiteral(R"(SELECT "key" FROM "app_settings" ORDER BY "rowid")")));
    ASSERT_EQ(rows.size(), kInserts);
    for (int i = 0; i < kInserts; ++i) {
        EXPECT_EQ(rows.at(i).text(0), QString::number(i));
    }
}

TEST(AppDatabase, TransactionCommitsAsOneOrRollsBackWithTheOriginalException)
{
    TempDatabase temp;
    auto database = temp.open();
    const auto insert = [](SqlConnection& sql, const char* key) {
        sql.execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES (?1, 'v'))"), {QString::fromUtf8(key)});
    };

    // The callback's return value becomes the result of the transaction.
    EXPECT_EQ(await(database->transaction([insert](SqlConnection& sql) {
                  insert(sql, "a");
                  insert(sql, "b");
                  return 2;
              })),
              2);
    // The exception must keep its own type on the way out, and the row "c" must go with the
    // rollback.
    EXPECT_THROW(await(database->transaction([insert](SqlConnection& sql) {
                     insert(sql, "c");
                     throw std::runtime_error("stop");
                 })),
                 std::runtime_error);
    // "d" is inserted without trouble, then "a" collides with the key committed by the first
    // transaction. The rollback has to take "d" away as well, which leaves the two rows checked
    // below.
    EXPECT_THROW(await(database->transaction([insert](SqlConnection& sql) {
                     insert(sql, "d");
                     insert(sql, "a");
                 })),
                 DatabaseException);

    const auto rows = await(database->query(QStringLiteral(R"(SELECT "key" FROM "app_settings" ORDER BY "rowid")")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).text(0), QStringLiteral("b"));
}

TEST(AppDatabase, UpsertUpdatesOnlyTheColumnsSetAndBindsEveryValue)
{
    TempDatabase temp;
    auto database = temp.open();
    // Pasted into a statement, this value would end its string literal and start a new command.
    // Read back unchanged, it shows that the value was bound.
    const auto hostile = QStringLiteral("x'); DROP TABLE \"accounts\"; --");
    await(database->upsert(SqlUpsert(QStringLiteral("accounts"))
                               .key(QStringLiteral("id"), QStringLiteral("a@example.com"))
                               .set(QStringLiteral("email"), hostile)
                               .insertOnly(QStringLiteral("provider_type"), QStringLiteral("gmail"))));
    // Gives two columns that the next upsert does not name values of their own, so that
    // overwriting them with defaults would be noticed.
    await(database->execute(QStringLiteral(R"(UPDATE "accounts" SET "settings_json" = '{"k":1}', "created_at" = 5)")));

    // The id exists, so this call updates: the email changes, while the insert-only provider stays
    // "gmail" despite the "imap_smtp" given here.
    await(database->upsert(SqlUpsert(QStringLiteral("accounts"))
                               .key(QStringLiteral("id"), QStringLiteral("a@example.com"))
                               .set(QStringLiteral("email"), QStringLiteral("new@example.com"))
                               .insertOnly(QStringLiteral("provider_type"), QStringLiteral("imap_smtp"))));
    // The creation time is a default filled in by SQLite in whole seconds, so it is checked
    // against a range taken around the insert.
    const auto before = QDateTime::currentSecsSinceEpoch();
    await(database->upsert(SqlUpsert(QStringLiteral("accounts"))
                               .key(QStringLiteral("id"), QStringLiteral("b@example.com"))
                               .set(QStringLiteral("email"), hostile)
                               .set(QStringLiteral("provider_type"), QStringLiteral("gmail"))));
    const auto after = QDateTime::currentSecsSinceEpoch();

    const auto rows = await(database->query(QStringLiteral(
        R"(SELECT "email", "provider_type", "settings_json", "created_at", "display_name" FROM "accounts" ORDER BY "id")")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).text(0), QStringLiteral("new@example.com"));
    EXPECT_EQ(rows.at(0).text(1), QStringLiteral("gmail"));
    EXPECT_EQ(rows.at(0).text(2), QStringLiteral("{\"k\":1}"));
    EXPECT_EQ(rows.at(0).integer(3), 5);
    EXPECT_EQ(rows.at(1).text(0), hostile);
    // The second account was inserted without settings or a display name, so it shows the column
    // default here and NULL below.
    EXPECT_EQ(rows.at(1).text(2), QStringLiteral("{}"));
    EXPECT_GE(rows.at(1).integer(3), before);
    EXPECT_LE(rows.at(1).integer(3), after);
    EXPECT_TRUE(rows.at(1).isNull(4));
}

// Another program on the file: a second connection, as an sqlcipher shell
// would hold it, that has taken the write lock.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
        : m_connection(SqlConnection::open(path))
    {
        // The key has to be the first statement on the connection, because SQLCipher needs it
        // before it can read the file.
        m_connection.exec(QStringLiteral("PRAGMA key = '%1';").arg(testing::kTestKey));
        // A plain BEGIN would take no lock until the first write; IMMEDIATE takes the write lock
        // now.
        m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }

    // The transaction changed nothing, so the commit does no more than give up the lock.
    void release() { m_connection.exec(QStringLiteral("COMMIT")); }

private:
    SqlConnection m_connection;
};

TEST(AppDatabase, ACurrentFileOpensAndReadsWhileAnotherProgramHoldsTheWriteLock)
{
    TempDatabase temp;
    // Creates the file with its current schema. The temporary handle goes at the end of the
    // statement, before the other program takes its lock.
    EXPECT_EQ(countOf(*temp.open(), QStringLiteral("accounts")), 0);

    LockHolder other(temp.path());
    // Opening writes nothing to a file whose schema is current, and readers
    // do not wait for a writer.
    auto database = temp.open();
    EXPECT_EQ(countOf(*database, QStringLiteral("accounts")), 0);
    other.release();
}

TEST(AppDatabase, AWriteWaitsForAnotherProgramsLockInsteadOfFailingAtOnce)
{
    TempDatabase temp;
    auto database = temp.open();
    // Opens the file and sets up its schema before the lock is taken, so that the insert is the
    // one step left to wait.
    EXPECT_EQ(countOf(*database, QStringLiteral("app_settings")), 0);

    LockHolder other(temp.path());
    auto write = database->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES ('k', 'v'))"));
    // The write is waiting on the database thread; the other program lets go
    // a moment later.
    QTimer::singleShot(std::chrono::milliseconds(200), [&other] { other.release(); });
    // The timer belongs to this thread, so it fires while await runs events. The captured holder
    // outlives it, since the write cannot finish before the lock is released.
    EXPECT_EQ(await(std::move(write)), 1);
    EXPECT_EQ(countOf(*database, QStringLiteral("app_settings")), 1);
}

} // namespace
} // namespace ostrel
