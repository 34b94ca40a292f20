#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>

namespace ostrel {

// Sort keys of message lists: an undated message counts as dated at the
// start of 1970 (UTC), so newest-first puts it last.
qint64 sortTimeOf(const StoredMessage& message);
void sortNewestFirst(QList<StoredMessage>& messages);
void sortOldestFirst(QList<StoredMessage>& messages);

} // namespace ostrel
