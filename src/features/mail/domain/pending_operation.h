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
// `move` to "INBOX", when the message has one: its Message-ID.
inline const QString rfcMessageId = QStringLiteral("rfcMessageId");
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
