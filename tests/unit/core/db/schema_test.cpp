// The file format, table by table, checked against SQLite's own description
// of the file, and the migration from schema version 1.

#include "core/db/app_schema.h"
#include "core/db/schema_info.h"
#include "features/mail/data/store/database_message_store.h"
#include "support/await.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace ostrel {
namespace {

using testing::await;
using testing::TempDatabase;

// SQLite reports a default as the text it was declared with, so this must match the schema's
// expression character for character, spaces included.
constexpr const char* kNow = "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";

// What is expected of one column. The same data serves twice: it is compared with what SQLite
// reports, and it is turned into the statements that build a version-1 file, so a change here
// affects both.
struct Column {
    const char* name;
    const char* type;
    bool notNull;
    // SQL text, so a string default carries its own quotes, as in '{}'. Null means that the column
    // has no default, which differs from a default of NULL.
    const char* defaultValue = nullptr;
    const char* references = nullptr; // "table.column"
    bool booleanCheck = false;
    int primaryKey = 0;               // position in the primary key, 0 when not part of it
};

// The order of the columns counts, as they are compared with the file by position.
struct Table {
    const char* name;
    std::vector<Column> columns;
};

// clang-format off
const std::vector<Table> kTables{
    {"accounts", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"email", "TEXT", true},
        {"display_name", "TEXT", false},
        {"provider_type", "TEXT", true},
        {"settings_json", "TEXT", true, "'{}'"},
        {"created_at", "INTEGER", true, kNow}}},
    {"mailboxes", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_id", "TEXT", true, nullptr, "accounts.id"},
        {"remote_id", "TEXT", true},
        {"name", "TEXT", true},
        {"role", "TEXT", false},
        {"sort_order", "INTEGER", true, "0"}}},
    {"threads", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_id", "TEXT", true, nullptr, "accounts.id"},
        {"subject", "TEXT", false},
        {"last_message_at", "INTEGER", false},
        {"message_count", "INTEGER", true, "1"}}},
    {"messages", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_id", "TEXT", true, nullptr, "accounts.id"},
        {"mailbox_id", "TEXT", true, nullptr, "mailboxes.id"},
        {"thread_id", "TEXT", false, nullptr, "threads.id"},
        {"remote_id", "TEXT", true},
        {"from_address", "TEXT", true},
        {"from_display", "TEXT", false},
        {"subject", "TEXT", false},
        {"preview", "TEXT", false},
        {"sent_at", "INTEGER", false},
        {"is_read", "INTEGER", true, "0", nullptr, true},
        {"is_flagged", "INTEGER", true, "0", nullptr, true},
        {"has_attachments", "INTEGER", true, "0", nullptr, true},
        {"rfc_message_id", "TEXT", false},
        {"screening_state", "TEXT", false}}},
    {"message_bodies", {
        {"message_id", "TEXT", true, nullptr, "messages.id", false, 1},
        {"plain_text", "TEXT", false},
        {"html", "TEXT", false},
        {"fetched_at", "INTEGER", true, kNow}}},
    {"attachments", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"message_id", "TEXT", true, nullptr, "messages.id"},
        {"filename", "TEXT", true},
        {"mime_type", "TEXT", false},
        {"size_bytes", "INTEGER", true, "0"},
        {"local_path", "TEXT", false}}},
    {"drafts", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_id", "TEXT", true, nullptr, "accounts.id"},
        {"recipients_json", "TEXT", true, "'[]'"},
        {"subject", "TEXT", false},
        {"body", "TEXT", false},
        {"in_reply_to", "TEXT", false},
        {"updated_at", "INTEGER", true, kNow}}},
    {"sync_cursors", {
        {"account_id", "TEXT", true, nullptr, "accounts.id", false, 1},
        {"mailbox_id", "TEXT", true, nullptr, nullptr, false, 2},
        {"cursor_json", "TEXT", true},
        {"updated_at", "INTEGER", true, kNow}}},
    {"pending_operations", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_id", "TEXT", true},
        {"op_type", "TEXT", true},
        {"target", "TEXT", true},
        {"payload_json", "TEXT", true, "'{}'"},
        {"attempts", "INTEGER", true, "0"},
        {"status", "TEXT", true, "'pending'"},
        {"created_at", "INTEGER", true, kNow}}},
    {"sender_rules", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"account_ref", "TEXT", true},
        {"rule_type", "TEXT", true},
        {"normalized_value", "TEXT", true},
        {"action", "TEXT", true},
        {"priority", "INTEGER", true, "0"},
        {"updated_at", "INTEGER", true, kNow},
        {"deleted_at", "INTEGER", false}}},
    {"ai_results", {
        {"id", "TEXT", true, nullptr, nullptr, false, 1},
        {"feature", "TEXT", true},
        {"subject_ref", "TEXT", false},
        {"result_text", "TEXT", true},
        {"billing_source", "TEXT", true},
        {"created_at", "INTEGER", true, kNow}}},
    {"contacts_cache", {
        {"address", "TEXT", true, nullptr, nullptr, false, 1},
        {"display_name", "TEXT", false},
        {"is_known_correspondent", "INTEGER", true, "0", nullptr, true}}},
    {"app_settings", {
        {"key", "TEXT", true, nullptr, nullptr, false, 1},
        {"value", "TEXT", true}}},
};
// clang-format on

const std::vector<SchemaInfo::Index> kIndexes{
    {QStringLiteral("messages_by_mailbox"), QStringLiteral("messages")},
    {QStringLiteral("messages_by_screening"), QStringLiteral("messages")},
    {QStringLiteral("messages_starred"), QStringLiteral("messages")},
    {QStringLiteral("messages_by_thread"), QStringLiteral("messages")},
    {QStringLiteral("attachments_by_message"), QStringLiteral("attachments")},
};

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

// Goes through run() because SchemaInfo::read needs the connection itself, which the handle lends
// to the callback.
SchemaInfo schemaOf(AppDatabase& database)
{
    return await(database.run([](SqlConnection& sql) { return SchemaInfo::read(sql); }));
}

// Compares one table of the file with its expected description; `columns`
// gives the expected column order.
void expectTable(AppDatabase& database, const Table& table, const std::vector<Column>& columns)
{
    SCOPED_TRACE(table.name);
    const auto info = await(database.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(text(table.name))));
    // Stops the comparison when the counts differ, because the loop reads the rows by index and
    // would run past the end of a shorter result.
    ASSERT_EQ(info.size(), qsizetype(columns.size()));
    QStringList references;
    QStringList checks;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& expected = columns[i];
        const auto& row = info.at(qsizetype(i));
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(row.text(1), text(expected.name));
        EXPECT_EQ(row.text(2), text(expected.type));
        EXPECT_EQ(row.integer(3), expected.notNull ? 1 : 0);
        // Kept optional so that a missing default, reported as NULL, is not taken for an empty
        // text.
        EXPECT_EQ(row.optionalText(4), expected.defaultValue ? std::optional(text(expected.defaultValue)) : std::nullopt);
        // Positions start at 1. In sync_cursors account_id has 1 and mailbox_id has 2, so the
        // order within a joint key is checked too.
        EXPECT_EQ(row.integer(5), expected.primaryKey);
        if (expected.references) {
            // Written as one string to compare with SQLite's list, for example
            // "account_id->accounts.id".
            references.append(text(expected.name) + QLatin1String("->") + text(expected.references));
        }
        if (expected.booleanCheck) {
            checks.append(QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(text(expected.name)));
        }
    }

    QStringList actualReferences;
    for (const auto& row :
         await(database.query(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(text(table.name))))) {
        actualReferences.append(row.text(3) + QLatin1String("->") + row.text(2) + QLatin1Char('.') + row.text(4));
        EXPECT_EQ(row.text(5), QStringLiteral("NO ACTION"));
        EXPECT_EQ(row.text(6), QStringLiteral("NO ACTION"));
    }
    // SQLite lists foreign keys in an order of its own, so both lists are sorted before they are
    // compared.
    references.sort();
    actualReferences.sort();
    EXPECT_EQ(actualReferences, references);

    const auto sql = await(database.query(QStringLiteral(R"(SELECT "sql" FROM "sqlite_master" WHERE "name" = ?1)"),
                                          {text(table.name)}))
                         .first()
                         .text(0);
    // Comparing the number as well catches a constraint that nobody expects; messages, for
    // instance, must have exactly three.
    EXPECT_EQ(sql.count(QStringLiteral("CHECK")), checks.size()) << sql.toStdString();
    for (const auto& check : checks) {
        EXPECT_TRUE(sql.contains(check)) << check.toStdString();
    }
}

// The search index's own table of messages it has not caught up with.
const QString kUnindexedMarks = QStringLiteral("message_search_unindexed");

// Takes the pointer by value so that the coroutine keeps the database alive while its query is
// pending.
QCoro::Task<qint64> unindexedCount(std::shared_ptr<AppDatabase> database)
{
    const auto rows = co_await database->query(QStringLiteral(R"(SELECT count(*) FROM "message_search_unindexed")"));
    co_return rows.first().integer(0);
}

TEST(Schema, NewFileHasTheThirteenTablesInOrderTheIndexesAndTheSearchIndexAtVersionFour)
{
    TempDatabase temp;
    auto database = temp.open();
    const auto schema = schemaOf(*database);

    // A new file goes straight to the current version, the same one that the migration tests below
    // must reach.
    EXPECT_EQ(schema.version, 4);
    EXPECT_EQ(schema.virtualTables, QStringList{QStringLiteral("message_search")});
    QStringList names;
    for (const auto& table : kTables) {
        names.append(text(table.name));
    }
    // The marks table comes after the thirteen others in the file, while tableNames() leaves it
    // out. A table added to one list and not the other fails here.
    EXPECT_EQ(schema.tables, names + QStringList{kUnindexedMarks});
    EXPECT_EQ(app_schema::tableNames(), names);
    EXPECT_EQ(schema.indexes, QList<SchemaInfo::Index>(kIndexes.begin(), kIndexes.end()));
}

// Runs the comparison as a separate test for every table, so a mismatch in one does not hide the
// rest.
class SchemaTable : public ::testing::TestWithParam<Table> {};

TEST_P(SchemaTable, MatchesItsDescription)
{
    TempDatabase temp;
    auto database = temp.open();
    expectTable(*database, GetParam(), GetParam().columns);
}

// The table name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, SchemaTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schema, ReopeningAFileKeepsItsSchemaAndData)
{
    TempDatabase temp;
    // The handle is a temporary that ends with this statement, so the next line opens the file
    // anew.
    await(temp.open()->execute(QStringLiteral(R"(INSERT INTO "app_settings" VALUES ('k', 'v'))")));
    auto database = temp.open();
    EXPECT_EQ(schemaOf(*database).version, 4);
    EXPECT_EQ(await(database->query(QStringLiteral(R"(SELECT "value" FROM "app_settings")"))).first().text(0),
              QStringLiteral("v"));
}

// A version-1 file as the previous release wrote it: the same tables without
// messages.rfc_message_id and without indexes.
QString versionOneTable(const Table& table)
{
    QStringList definitions;
    QStringList primaryKey;
    for (const auto& column : table.columns) {
        // The test goes by column name alone; messages is the one table that has this column.
        if (QLatin1String(column.name) == QLatin1String("rfc_message_id")) {
            continue;
        }
        auto definition = QStringLiteral("\"%1\" %2").arg(text(column.name), text(column.type));
        if (column.notNull) {
            definition += QLatin1String(" NOT NULL");
        }
        if (column.defaultValue) {
            // SQLite demands parentheses around a default that is an expression, such as the
            // current time. It reports the text inside them, so a plain 0 still compares equal
            // after the migration.
            definition += QStringLiteral(" DEFAULT (%1)").arg(text(column.defaultValue));
        }
        if (column.booleanCheck) {
            definition += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(text(column.name));
        }
        if (column.references) {
            // "accounts.id" splits into table and column and gives REFERENCES accounts (id).
            const auto target = text(column.references).split(QLatin1Char('.'));
            definition += QStringLiteral(" REFERENCES %1 (%2)").arg(target.at(0), target.at(1));
        }
        // Collected for a clause at the end of the table, because a key of two columns cannot be
        // declared on the columns themselves. The list follows column order, so sync_cursors gets
        // ("account_id", "mailbox_id").
        if (column.primaryKey) {
            primaryKey.append(QStringLiteral("\"%1\"").arg(text(column.name)));
        }
        definitions.append(definition);
    }
    definitions.append(QStringLiteral("PRIMARY KEY (%1)").arg(primaryKey.join(QLatin1String(", "))));
    return QStringLiteral("CREATE TABLE \"%1\" (%2);").arg(text(table.name), definitions.join(QLatin1String(", ")));
}

void writeVersionOneFile(const QString& path)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto sql = SqlConnection::open(path);
    // Comes before every other statement, so that the file is written encrypted with the key the
    // tests later open it with.
    sql.exec(QStringLiteral("PRAGMA key = '%1';").arg(testing::kTestKey));
    sql.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
    // Creates tables and no indexes, so the indexes found after opening must come from the
    // migration.
    for (const auto& table : kTables) {
        sql.exec(versionOneTable(table));
    }
    // The rows go in parents first because foreign keys are enforced. The second message leaves
    // subject, date and screening state NULL, to show how the store reads such gaps. The version
    // number is what makes the program treat the file as version 1.
    sql.exec(QStringLiteral(R"(
        INSERT INTO "accounts" ("id", "email", "provider_type") VALUES ('a@example.com', 'a@example.com', 'gmail');
        INSERT INTO "mailboxes" ("id", "account_id", "remote_id", "name", "role")
            VALUES ('INBOX', 'a@example.com', 'INBOX', 'INBOX', 'inbox');
        INSERT INTO "messages" ("id", "account_id", "mailbox_id", "remote_id", "from_address", "subject", "sent_at",
                                "is_read", "screening_state")
            VALUES ('a@example.com/1', 'a@example.com', 'INBOX', '1', 'c@example.com', 'Old', 1700000000, 1, 'accepted'),
                   ('a@example.com/2', 'a@example.com', 'INBOX', '2', 'd@example.com', NULL, NULL, 0, NULL);
        INSERT INTO "message_bodies" ("message_id", "plain_text") VALUES ('a@example.com/1', 'old body');
        PRAGMA user_version = 1;
    )"));
}

TEST(Schema, VersionOneFileGainsTheMessageIdColumnAndKeepsItsRows)
{
    TempDatabase temp;
    writeVersionOneFile(temp.path());

    auto database = temp.open();
    const auto schema = schemaOf(*database);
    EXPECT_EQ(schema.version, 4);
    EXPECT_EQ(schema.virtualTables, QStringList{QStringLiteral("message_search")});
    EXPECT_EQ(schema.indexes, QList<SchemaInfo::Index>(kIndexes.begin(), kIndexes.end()));
    // The added column comes last; every other table is unchanged.
    for (const auto& table : kTables) {
        // A copy, so that the reordering below leaves the shared description as it is for the
        // other tests.
        auto columns = table.columns;
        if (QLatin1String(table.name) == QLatin1String("messages")) {
            const auto rfc = std::find_if(columns.begin(), columns.end(), [](const Column& column) {
                return QLatin1String(column.name) == QLatin1String("rfc_message_id");
            });
            // Moves the found column behind those that follow it: rfc_message_id, screening_state
            // becomes screening_state, rfc_message_id. SQLite can add a column only at the end, so
            // a migrated file differs from a new one in this order.
            std::rotate(rfc, rfc + 1, columns.end());
        }
        expectTable(*database, table, columns);
    }

    // From here on the old rows are read through the store, to show that they are usable and not
    // merely present.
    DatabaseMessageStore store(database);
    const auto messages = await(store.messagesFor(QStringLiteral("a@example.com"), 50));
    // Guards the two lookups by position below.
    ASSERT_EQ(messages.size(), 2);
    // The dated message comes before the one without a date.
    EXPECT_EQ(messages.at(0).subject, QStringLiteral("Old"));
    EXPECT_EQ(messages.at(0).sentAt, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_TRUE(messages.at(0).isRead);
    EXPECT_EQ(messages.at(0).rfcMessageId, std::nullopt);
    EXPECT_EQ(messages.at(1).rfcMessageId, std::nullopt);
    // The file holds NULL here, which the store reads as pending.
    EXPECT_EQ(messages.at(1).screeningState, screening_states::pending);
    EXPECT_EQ(await(store.bodyFor(QStringLiteral("a@example.com"), QStringLiteral("1")))->plainText,
              QStringLiteral("old body"));
    // The rows already there are found, indexed or not.
    EXPECT_EQ(await(store.searchMessages(QStringLiteral("a@example.com"), QStringLiteral("OLD BOD"))).size(), 1);
}

// Expects a file from writeVersionOneFile: it adds the one column that file lacks and raises the
// version number to match.
void makeVersionTwo(const QString& path)
{
    // What the previous release made of it: version 2 without the search index.
    auto sql = SqlConnection::open(path);
    sql.exec(QStringLiteral("PRAGMA key = '%1';").arg(testing::kTestKey));
    sql.exec(QStringLiteral(R"(ALTER TABLE "messages" ADD COLUMN "rfc_message_id" TEXT; PRAGMA user_version = 2;)"));
}

TEST(Schema, VersionTwoFileMarksItsMessagesForTheIndexInsteadOfBuildingIt)
{
    TempDatabase temp;
    writeVersionOneFile(temp.path());
    makeVersionTwo(temp.path());
    const auto account = QStringLiteral("a@example.com");
    {
        // With indexing paused, the marks stay as opening left them. Otherwise the background
        // could work some off before they are counted.
        auto database = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
        DatabaseMessageStore store(database);
        EXPECT_EQ(schemaOf(*database).version, 4);
        // Opening indexed nothing: both messages wait for the background.
        EXPECT_EQ(await(unindexedCount(database)), 2);
        // Both messages are still marked at this point, so the search must find text that is not
        // in the index yet. The same search after indexing must give the same single hit, neither
        // losing it nor counting it twice.
        EXPECT_EQ(await(store.searchMessages(account, QStringLiteral("old body"))).size(), 1);
        // Works through the marks on request, even though background indexing is paused.
        await(database->finishSearchIndex());
        EXPECT_EQ(await(unindexedCount(database)), 0);
        EXPECT_EQ(await(store.searchMessages(account, QStringLiteral("old body"))).size(), 1);
        // A row written behind the store's back is neither indexed nor marked...
        await(database->execute(QStringLiteral(
            R"(INSERT INTO "messages" ("id", "account_id", "mailbox_id", "remote_id", "from_address", "subject", )"
            R"("screening_state") VALUES ('a@example.com/3', 'a@example.com', 'INBOX', '3', 'e@example.com', )"
            R"('unindexed', 'accepted'))")));
    }
    // ...and opening the file again does not mark everything afresh.
    auto database = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
    DatabaseMessageStore store(database);
    // The file is already at version 4, so marking must not run again; if it did, all three
    // messages would be counted here.
    EXPECT_EQ(await(unindexedCount(database)), 0);
    // The row is missed because it is neither in the index nor marked. The next check shows that
    // it is stored all the same, so the empty result is down to the index.
    EXPECT_TRUE(await(store.searchMessages(account, QStringLiteral("unindexed"))).isEmpty());
    EXPECT_EQ(await(store.messagesFor(account, 50)).size(), 3);
}

TEST(Schema, VersionThreeFileKeepsItsCompleteIndexWithNothingMarked)
{
    TempDatabase temp;
    const auto account = QStringLiteral("a@example.com");
    {
        // The inner scope ends the store and the handle before the file is opened again, so the
        // second opening meets a version-3 file and has to migrate it.
        auto database = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
        DatabaseMessageStore store(database);
        // Messages refer to an account by foreign key, so the account has to exist first.
        await(store.registerAccount(account, provider_types::gmail));
        const StoredMessage message{.accountId = account,
                                    .remoteId = QStringLiteral("1"),
                                    .fromAddress = QStringLiteral("c@example.com"),
                                    .subject = QStringLiteral("Indexed at once"),
                                    .screeningState = screening_states::accepted};
        await(store.upsertMessage(message));
        // Must come before the marks table is dropped. A message still waiting would lose its mark
        // and be in neither place.
        await(database->finishSearchIndex());
        // What the previous release wrote: every write indexed at once, no marks.
        await(database->run([](SqlConnection& sql) {
            // Turns the file back into version 3: without the table and with the lower number,
            // opening has to create the marks table again.
            sql.exec(QStringLiteral(R"(DROP TABLE "message_search_unindexed"; PRAGMA user_version = 3;)"));
        }));
    }
    auto database = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
    DatabaseMessageStore store(database);
    EXPECT_EQ(schemaOf(*database).version, 4);
    // The query succeeds only if the migration has recreated the table, and 0 shows that it marked
    // nothing, unlike the step from version 2.
    EXPECT_EQ(await(unindexedCount(database)), 0);
    // With no marks left, this hit can only come from the index that was kept.
    EXPECT_EQ(await(store.searchMessages(account, QStringLiteral("at once"))).size(), 1);
}

} // namespace
} // namespace ostrel
