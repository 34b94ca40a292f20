#include "db_info_command.h"

#include "core/async/run_to_completion.h"
#include "core/db/app_database.h"
#include "core/db/schema_info.h"
#include "core/errors/ostrel_exception.h"

#include <QCoro/QCoroTask>

namespace ostrel::tool {
namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;
// Opening a file of an older version builds its search index, which takes
// minutes for a hundred thousand messages on a slow machine.
constexpr std::chrono::minutes kDeadline{30};

QCoro::Task<void> printSchema(std::shared_ptr<AppDatabase> database, Console* console)
{
    // The request is made outside the co_await: g++ 12 destroys a lambda
    // written inside a co_await operand twice.
    auto read = database->run([](SqlConnection& sql) { return SchemaInfo::read(sql); });
    const auto info = co_await std::move(read);
    console->out << "schema version: " << info.version << '\n';
    console->out << "tables (" << info.tables.size() << "):\n";
    for (const auto& table : info.tables) {
        console->out << "  " << table << '\n';
    }
    console->out << "virtual tables (" << info.virtualTables.size() << "):\n";
    for (const auto& table : info.virtualTables) {
        console->out << "  " << table << '\n';
    }
    console->out << "indexes (" << info.indexes.size() << "):\n";
    for (const auto& index : info.indexes) {
        console->out << "  " << index.name << " on " << index.table << '\n';
    }
}

int run(const QStringList& arguments, Console& console)
{
    if (arguments.size() != 2) {
        console.err << "usage: ostrel-tool db-info <path> <key|->\n";
        return kUsageError;
    }
    auto key = arguments.at(1);
    if (key == QLatin1String("-")) {
        // Keeps the key out of the command line (and the shell history).
        key = console.in.readLine();
    }
    if (key.isEmpty()) {
        console.err << "ostrel-tool: no key given\n";
        return kUsageError;
    }
    try {
        runToCompletion(printSchema(AppDatabase::open(key, arguments.at(0)), &console), kDeadline);
        return 0;
    } catch (const OstrelException& error) {
        console.err << "ostrel-tool: " << error.text() << '\n';
        return kFailure;
    }
}

} // namespace

Subcommand dbInfoCommand()
{
    return {QStringLiteral("db-info"), QStringLiteral("<path> <key|->"),
            QStringLiteral("create or open the database and print its schema version, tables and indexes"), run};
}

} // namespace ostrel::tool
