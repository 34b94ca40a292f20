#pragma once

#include "subcommand.h"

namespace ostrel::tool {

// `ostrel-tool imap <verb> …`: checks an IMAP account, runs a sync pass,
// performs one message operation or sends a message against the server
// given on the command line, one connection per operation as the app does.
// The password comes from OSTREL_IMAP_PASSWORD or the first line of the
// console's input, never from the arguments. Exit codes: 0 done, 1 the
// server or the connection failed, 2 a usage error.
Subcommand imapCommand();

} // namespace ostrel::tool
