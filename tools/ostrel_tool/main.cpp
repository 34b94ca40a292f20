#include "imap_commands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String("imap")) {
        return ostrel::tool::runImapCommand(arguments.mid(1));
    }
    std::fputs("usage: ostrel-tool imap <command> …   (ostrel-tool imap help)\n", stderr);
    return 2;
}
