#pragma once

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace ostrel::tool {

// Where a subcommand reads and writes; tests and main() pass the process's
// own streams.
struct Console {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

// One verb of ostrel-tool: its name, the arguments it takes (for the usage
// text) and what it runs with the remaining arguments. Returns the exit code.
struct Subcommand {
    QString name;
    QString arguments;
    QString summary;
    std::function<int(const QStringList& arguments, Console& console)> run;
};

} // namespace ostrel::tool
