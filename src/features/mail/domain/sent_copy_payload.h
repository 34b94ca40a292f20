#pragma once

#include "features/mail/domain/sent_copy.h"

#include <QVariantMap>

namespace ostrel {

// The payload of a queued `fileSentCopy` operation for `copy` of an
// account's message: the account, the Message-ID, the bytes in base64 (the
// payload is stored as JSON text, which cannot hold raw bytes) and the send
// time in UTC.
QVariantMap sentCopyPayload(const QString& accountId, const SentCopy& copy);

// The copy a `fileSentCopy` payload holds. Raises OstrelException when a
// part is missing or unreadable: such an operation can never succeed.
SentCopy sentCopyFromPayload(const QVariantMap& payload);

} // namespace ostrel
