// ostrel-tool db-info, and the file it makes read back by the sqlcipher shell.

#include "support/temp_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

Run dbInfo(const QString& path, const QString& keyArgument, const QByteArray& input = {})
{
    return runProgram(QStringLiteral(OSTREL_TOOL_PATH), {QStringLiteral("db-info"), path, keyArgument}, input);
}

const QString kExpectedInfo = QStringLiteral(R"(schema version: 4
tables (14):
  accounts
  mailboxes
  threads
  messages
  message_bodies
  attachments
  drafts
  sync_cursors
  pending_operations
  sender_rules
  ai_results
  contacts_cache
  app_settings
  message_search_unindexed
virtual tables (1):
  message_search
indexes (5):
  messages_by_mailbox on messages
  messages_by_screening on messages
  messages_starred on messages
  messages_by_thread on messages
  attachments_by_message on attachments
)");

TEST(OstrelTool, DbInfoCreatesTheFileWithTheKeyFromStandardInput)
{
    testing::TempDatabase temp;
    const auto created = dbInfo(temp.path(), QStringLiteral("-"), testing::kTestKey.toUtf8() + '\n');
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(created.out, kExpectedInfo);
    EXPECT_EQ(created.err, QString());

    // The same file from outside, with SQLCipher's own shell (key on stdin too).
    const auto shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    ASSERT_FALSE(shell.isEmpty()) << "the sqlcipher shell is installed by scripts/install-deps.sh";
    const auto outside = runProgram(
        shell, {temp.path()},
        QStringLiteral("PRAGMA key = '%1';\nPRAGMA user_version;\nPRAGMA journal_mode;\n"
                       "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid;\n")
            .arg(testing::kTestKey)
            .toUtf8());
    EXPECT_EQ(outside.exitCode, 0) << outside.err.toStdString();
    // The search index is a virtual table with SQLite's own tables behind it.
    EXPECT_EQ(outside.out, QStringLiteral("ok\n4\nwal\naccounts\nmailboxes\nthreads\nmessages\nmessage_bodies\n"
                                          "attachments\ndrafts\nsync_cursors\npending_operations\nsender_rules\n"
                                          "ai_results\ncontacts_cache\napp_settings\nmessage_search\n"
                                          "message_search_data\nmessage_search_idx\nmessage_search_docsize\n"
                                          "message_search_config\nmessage_search_unindexed\n"));

    // Opening it again takes the key as an argument as well.
    EXPECT_EQ(dbInfo(temp.path(), testing::kTestKey).out, kExpectedInfo);
}

TEST(OstrelTool, DbInfoReportsAWrongKeyInOneLine)
{
    testing::TempDatabase temp;
    ASSERT_EQ(dbInfo(temp.path(), testing::kTestKey).exitCode, 0);

    const auto wrong = dbInfo(temp.path(), QStringLiteral("-"), "not-the-key\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.out, QString());
    EXPECT_EQ(wrong.err, QStringLiteral("ostrel-tool: DatabaseException: file is not a database\n"));
}

TEST(OstrelTool, MissingKeyOrArgumentsAreUsageErrors)
{
    testing::TempDatabase temp;
    EXPECT_EQ(dbInfo(temp.path(), QStringLiteral("-")).exitCode, 2);
    EXPECT_EQ(runProgram(QStringLiteral(OSTREL_TOOL_PATH), {QStringLiteral("db-info")}, {}).exitCode, 2);
    const auto unknown = runProgram(QStringLiteral(OSTREL_TOOL_PATH), {QStringLiteral("db-shred")}, {});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("db-info <path> <key|->")));
    EXPECT_FALSE(QFileInfo::exists(temp.path()));
}

} // namespace
} // namespace ostrel
