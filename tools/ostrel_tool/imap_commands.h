#pragma once

#include "subcommand.h"

#include <QStringList>

namespace ostrel::tool {

// `ostrel-tool imap …`: checks an IMAP account, runs a sync pass, performs
// one message operation or sends a message against the server given on the
// command line. The password comes from OSTREL_IMAP_PASSWORD or the first
// line of standard input, never from the arguments. Returns the exit code.
int runImapCommand(const QStringList& arguments);

// The entry of runImapCommand in ostrel-tool's list of commands.
Subcommand imapCommand();

} // namespace ostrel::tool
