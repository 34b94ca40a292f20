#pragma once

#include "features/mail/domain/operation_type.h"

#include <QList>
#include <QString>
#include <QStringList>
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

// A change for the server before it is queued; `target` is the message's
// remote id.
struct ServerChange {
    OperationType type = OperationType::markRead;
    QVariantMap payload;
    QString target;
};

// What the queue of server changes writes to the store in one go: operations
// stored (new or changed) with status "pending", operations given up on
// stored as "failed", and the ids of operations done or folded away.
struct PendingOperationsWrite {
    QList<PendingOperation> pending;
    QList<PendingOperation> failed;
    QStringList removed;

    bool isEmpty() const { return pending.isEmpty() && failed.isEmpty() && removed.isEmpty(); }
};

} // namespace ostrel
