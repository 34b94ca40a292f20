#include "db_info_command.h"
#include "imap_commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

using ostrel::tool::Console;
using ostrel::tool::Subcommand;

namespace {

std::vector<Subcommand> subcommands()
{
    return {ostrel::tool::dbInfoCommand(), ostrel::tool::imapCommand()};
}

void printUsage(QTextStream& err)
{
    err << "usage: ostrel-tool <command> [arguments]\n\ncommands:\n";
    for (const auto& command : subcommands()) {
        err << "  " << command.name << ' ' << command.arguments << "\n      " << command.summary << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));

    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Console console{in, out, err};

    auto arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage(err);
        return 2;
    }
    const auto name = arguments.takeFirst();
    for (const auto& command : subcommands()) {
        if (command.name == name) {
            return command.run(arguments, console);
        }
    }
    err << "ostrel-tool: unknown command \"" << name << "\"\n\n";
    printUsage(err);
    return 2;
}
