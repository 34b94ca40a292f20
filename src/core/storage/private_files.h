#pragma once

#include <QString>

namespace ostrel::private_files {

// Mail, keys and opened attachments are the user's alone: every file and
// folder the process makes from now on gets no permissions for the group or
// others (the POSIX file mode mask). Windows keeps a user's profile private
// already. Called first thing in main().
void restrictNewFilesToOwner();

// Makes the folder `path` and any missing folders above it, and leaves
// `path` itself open to its owner only, also when an earlier version made
// it open to others. False when it cannot be made.
bool makePrivateDirectory(const QString& path);

// Read and write for the owner only: an empty file is made when there is
// none, so that what is written into it later is never open to others even
// for a moment; a file an earlier version made readable by others is
// restricted. False when the file cannot be made.
bool makeOwnerOnlyFile(const QString& path);

} // namespace ostrel::private_files
