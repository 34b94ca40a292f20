#pragma once

#include <QString>

namespace ostrel {

// Marks a file written from a mail attachment as come from the internet,
// so the system and the programs that open it treat it with care (Windows
// Protected View and SmartScreen read the Zone.Identifier stream). On
// Linux the sender goes into the freedesktop.org extended attribute for
// files saved from mail. False where the file system keeps no such mark;
// the file is written either way.
bool markAsDownloaded(const QString& path, const QString& senderAddress);

} // namespace ostrel
