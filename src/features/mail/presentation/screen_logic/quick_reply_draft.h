#pragma once

#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/reply_seed.h"
#include "features/mail/domain/stored_message.h"

#include <QDateTime>
#include <QString>

namespace ostrel {

// The reply the quick reply bar sends: `text` (already trimmed) above the
// seed's quotation, to the seed's recipients, from the message's account,
// threaded like the seed says; its id is "qr-" and the time in microseconds.
LocalDraft quickReplyDraft(const ReplySeed& seed, const StoredMessage& message, const QString& text,
                           const QDateTime& now, qint64 nowMicroseconds);

} // namespace ostrel
