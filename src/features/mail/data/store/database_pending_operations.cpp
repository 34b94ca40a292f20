// DatabaseMessageStore: the queued server changes, in the pending_operations
// table, so that changes made while offline still reach the server after a
// restart, written in one transaction with the local changes they replay.

#include "features/mail/data/store/database_message_store.h"

#include "core/db/app_database.h"
#include "features/mail/data/store/message_rows.h"
#include "features/mail/data/store/operation_payload_codec.h"

namespace ostrel {

namespace {

void saveOperation(SqlConnection& sql, const PendingOperation& operation, const QString& status)
{
    sql.upsert(SqlUpsert(QStringLiteral("pending_operations"))
                   .key(QStringLiteral("id"), operation.id)
                   .set(QStringLiteral("account_id"), operation.payload.value(payload_keys::account).toString())
                   .set(QStringLiteral("op_type"), operationTypeName(operation.type))
                   .set(QStringLiteral("target"), operation.target)
                   .set(QStringLiteral("payload_json"), encodeOperationPayload(operation.payload))
                   .set(QStringLiteral("attempts"), qint64(operation.attempts))
                   .set(QStringLiteral("status"), status));
}

} // namespace

QCoro::Task<void> DatabaseMessageStore::writeChanges(QList<MessageChange> changes, PendingOperationsWrite queue)
{
    return m_database->transaction([changes, queue](SqlConnection& sql) {
        for (const auto& change : changes) {
            if (change.folder) {
                message_rows::file(sql, change.accountId, change.remoteId, *change.folder);
            }
            message_rows::writeFlags(sql, messageKey(change.accountId, change.remoteId), change.flags);
        }
        for (const auto& operation : queue.failed) {
            saveOperation(sql, operation, operation_statuses::failed);
        }
        for (const auto& id : queue.removed) {
            sql.execute(QStringLiteral(R"(DELETE FROM "pending_operations" WHERE "id" = ?1)"), {id});
        }
        for (const auto& operation : queue.pending) {
            saveOperation(sql, operation, operation_statuses::pending);
        }
    });
}

QCoro::Task<QList<PendingOperation>> DatabaseMessageStore::pendingOperations()
{
    return m_database->run([](SqlConnection& sql) {
        // An upsert keeps a row's rowid, so rowid order is the order of first saving.
        const auto rows = sql.query(QStringLiteral(R"(SELECT "id", "op_type", "target", "payload_json", "attempts" )"
                                                   R"(FROM "pending_operations" WHERE "status" = ?1 ORDER BY rowid)"),
                                    {operation_statuses::pending});
        QList<PendingOperation> operations;
        for (const auto& row : rows) {
            const auto type = operationTypeFromName(row.text(1));
            if (!type) {
                continue;
            }
            operations.append(PendingOperation{.id = row.text(0),
                                               .type = *type,
                                               .target = row.text(2),
                                               .payload = decodeOperationPayload(row.text(3)),
                                               .attempts = int(row.integer(4))});
        }
        return operations;
    });
}

} // namespace ostrel
