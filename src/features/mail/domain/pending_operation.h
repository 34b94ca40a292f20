#pragma once

#include "features/mail/domain/operation_type.h"

#include <QString>
#include <QVariantMap>

namespace ostrel::payload_keys {
// Every operation: the account id.
inline const QString account = QStringLiteral("account");
// `move`: the destination folder, "INBOX" when restoring.
inline const QString mailbox = QStringLiteral("mailbox");
// `move` to "INBOX": the folder restored from ("ARCHIVE" or "TRASH").
inline const QString from = QStringLiteral("from");
// `move` to "INBOX", when the message has one, and `fileSentCopy`: its Message-ID.
inline const QString rfcMessageId = QStringLiteral("rfcMessageId");
// `fileSentCopy`: the message as it went out, in base64.
inline const QString message = QStringLiteral("message");
// `fileSentCopy`: when it went out, as ISO 8601 text in UTC.
inline const QString sentAt = QStringLiteral("sentAt");
} // namespace ostrel::payload_keys

namespace ostrel::operation_statuses {
// Waiting to be replayed.
inline const QString pending = QStringLiteral("pending");
// Given up on after too many failed attempts; kept, never replayed.
inline const QString failed = QStringLiteral("failed");
} // namespace ostrel::operation_statuses

namespace ostrel {

// One queued server change; `target` is the message's remote id.
struct PendingOperation {
    QString id;
    OperationType type = OperationType::markRead;
    QString target;
    QVariantMap payload;
    int attempts = 0;

    bool operator==(const PendingOperation&) const = default;
};

} // namespace ostrel
