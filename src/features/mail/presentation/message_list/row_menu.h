#pragma once

#include "core/theme/menu_entry.h"
#include "features/mail/domain/stored_message.h"

#include <QList>

namespace ostrel {

// The context menu of an inbox row: open; reply, reply all and forward (only
// when the window can compose); star, read, archive, move to trash, snooze
// and report spam, with labels that follow the message's flags.
QList<MenuEntry> rowMenuEntries(const StoredMessage& message, bool canAnswer);

} // namespace ostrel
