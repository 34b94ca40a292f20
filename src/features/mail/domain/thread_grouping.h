#pragma once

#include "features/mail/domain/stored_message.h"
#include "features/mail/domain/thread_summary.h"

#include <QList>

namespace ostrel {

// Folds messages into one summary per conversation, newest conversation
// first; undated messages come last. Conversations never span accounts.
QList<ThreadSummary> groupIntoThreads(const QList<StoredMessage>& messages);

} // namespace ostrel
