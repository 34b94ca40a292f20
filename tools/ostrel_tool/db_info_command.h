#pragma once

#include "subcommand.h"

namespace ostrel::tool {

// db-info <path> <key>: creates or opens the database at <path> with <key>
// ("-" reads the key from the first line of standard input), migrates it and
// prints its schema version, tables and indexes.
Subcommand dbInfoCommand();

} // namespace ostrel::tool
