#include "features/mail/data/store/database_message_store.h"

#include "core/db/app_database.h"
#include "core/db/message_search_index.h"
#include "core/text/case_folding.h"
#include "features/mail/data/store/account_settings_codec.h"
#include "features/mail/data/store/message_columns.h"
#include "features/mail/data/store/message_rows.h"
#include "features/mail/data/store/message_search_query.h"
#include "features/mail/data/store/sync_cursor_codec.h"

#include <algorithm>

namespace ostrel {
namespace {

using message_columns::epochSeconds;

constexpr int kSearchLimit = 50;

QString attachmentKey(const QString& messageKey, const QString& attachmentId)
{
    return messageKey + QLatin1Char('/') + attachmentId;
}

QString ruleKey(const QString& accountId, const SenderRule& rule)
{
    return accountId + QLatin1Char('/') + ruleTypeName(rule.ruleType) + QLatin1Char('/') + rule.normalizedValue;
}

qint64 flag(bool value)
{
    return value ? 1 : 0;
}

// The folders table is keyed by the folder name alone; its account names the
// account that last filed a message there.
void ensureMailbox(SqlConnection& sql, const QString& accountId, const QString& folder)
{
    sql.upsert(SqlUpsert(QStringLiteral("mailboxes"))
                   .key(QStringLiteral("id"), folder)
                   .set(QStringLiteral("account_id"), accountId)
                   .set(QStringLiteral("remote_id"), folder)
                   .set(QStringLiteral("name"), folder)
                   .set(QStringLiteral("role"), folder.toLower()));
}

// messages.thread_id references threads; a header that names a thread gets a
// minimal row for it so the reference holds.
void ensureThread(SqlConnection& sql, const QString& accountId, const QString& threadId)
{
    sql.upsert(SqlUpsert(QStringLiteral("threads"))
                   .key(QStringLiteral("id"), threadId)
                   .insertOnly(QStringLiteral("account_id"), accountId));
}

// The settings text of a registered account; nothing for an unknown one.
// The message with that key, its body and attachments, if stored.
void deleteMessageRows(SqlConnection& sql, const QString& key)
{
    const SqlParams params{key};
    message_search_index::markUnindexed(sql, key);
    sql.execute(QStringLiteral(R"(DELETE FROM "message_bodies" WHERE "message_id" = ?1)"), params);
    sql.execute(QStringLiteral(R"(DELETE FROM "attachments" WHERE "message_id" = ?1)"), params);
    sql.execute(QStringLiteral(R"(DELETE FROM "messages" WHERE "id" = ?1)"), params);
}

std::optional<QString> settingsOf(SqlConnection& sql, const QString& accountId)
{
    const auto rows = sql.query(QStringLiteral(R"(SELECT "settings_json" FROM "accounts" WHERE "id" = ?1)"),
                                {accountId});
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first().text(0));
}

void writeSettings(SqlConnection& sql, const QString& accountId, const QString& settings)
{
    sql.execute(QStringLiteral(R"(UPDATE "accounts" SET "settings_json" = ?2 WHERE "id" = ?1)"), {accountId, settings});
}

// The query as the search compares it: case-folded, with the two LIKE
// wildcards turned into spaces (earlier versions searched with LIKE, and a
// search for "50%" has always looked for "50").
QString searchText(const QString& query)
{
    auto text = foldCase(query.trimmed());
    text.replace(QLatin1Char('%'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace

namespace message_rows {

void writeFlags(SqlConnection& sql, const QString& key, const MessageFlags& flags)
{
    QStringList assignments;
    SqlParams params{key};
    const auto assign = [&](const char* column, SqlValue value) {
        params.append(std::move(value));
        assignments.append(QStringLiteral("\"%1\" = ?%2").arg(QLatin1String(column)).arg(params.size()));
    };
    if (flags.isRead) {
        assign("is_read", flag(*flags.isRead));
    }
    if (flags.isStarred) {
        assign("is_flagged", flag(*flags.isStarred));
    }
    if (flags.screeningState) {
        assign("screening_state", *flags.screeningState);
    }
    if (!assignments.isEmpty()) {
        sql.execute(QStringLiteral(R"(UPDATE "messages" SET %1 WHERE "id" = ?1)").arg(assignments.join(QLatin1String(", "))),
                    params);
    }
}

void file(SqlConnection& sql, const QString& accountId, const QString& remoteId, const QString& folder)
{
    ensureMailbox(sql, accountId, folder);
    sql.execute(QStringLiteral(R"(UPDATE "messages" SET "mailbox_id" = ?2 WHERE "id" = ?1)"),
                {messageKey(accountId, remoteId), folder});
}

} // namespace message_rows

DatabaseMessageStore::DatabaseMessageStore(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

// Every operation is one request to the database thread: its statements run
// there back to back and the rows are decoded there too. An operation of
// more than one statement runs them in one transaction, so a crash leaves it
// done or not done, never half done.

// Accounts

QCoro::Task<QStringList> DatabaseMessageStore::accountIds()
{
    return m_database->run([](SqlConnection& sql) {
        // Ordered by rowid: selecting only "id" would otherwise walk the
        // primary-key index and list the accounts alphabetically.
        QStringList ids;
        for (const auto& row : sql.query(QStringLiteral(R"(SELECT "id" FROM "accounts" ORDER BY "rowid")"))) {
            ids.append(row.text(0));
        }
        return ids;
    });
}

QCoro::Task<void> DatabaseMessageStore::registerAccount(QString accountId, QString providerType)
{
    return m_database->upsert(SqlUpsert(QStringLiteral("accounts"))
                                  .key(QStringLiteral("id"), accountId)
                                  .set(QStringLiteral("email"), accountId)
                                  .set(QStringLiteral("provider_type"), providerType));
}

QCoro::Task<std::optional<QString>> DatabaseMessageStore::providerTypeOf(QString accountId)
{
    return m_database->run([accountId](SqlConnection& sql) {
        const auto rows = sql.query(QStringLiteral(R"(SELECT "provider_type" FROM "accounts" WHERE "id" = ?1)"),
                                    {accountId});
        return rows.isEmpty() ? std::nullopt : std::optional(rows.first().text(0));
    });
}

QCoro::Task<void> DatabaseMessageStore::clearAccount(QString accountId)
{
    return m_database->transaction([accountId](SqlConnection& sql) {
        // The sent messages recorded here are kept: no server lists them again.
        const SqlParams params{accountId, folders::sent};
        const QString synced
            = QStringLiteral(R"(SELECT "id" FROM "messages" WHERE "account_id" = ?1 AND "mailbox_id" IS NOT ?2)");
        // Marked before the deletion; a kept message is merely indexed again.
        message_search_index::markAccountUnindexed(sql, accountId);
        sql.execute(QStringLiteral(R"(DELETE FROM "message_bodies" WHERE "message_id" IN (%1))").arg(synced), params);
        sql.execute(QStringLiteral(R"(DELETE FROM "attachments" WHERE "message_id" IN (%1))").arg(synced), params);
        sql.execute(QStringLiteral(R"(DELETE FROM "messages" WHERE "account_id" = ?1 AND "mailbox_id" IS NOT ?2)"),
                    params);
    });
}

QCoro::Task<QStringList> DatabaseMessageStore::syncedRemoteIds(QString accountId)
{
    return m_database->run([accountId](SqlConnection& sql) {
        const auto rows = sql.query(QStringLiteral(R"(SELECT "remote_id" FROM "messages" )"
                                                   R"(WHERE "account_id" = ?1 AND "mailbox_id" IS NOT ?2)"),
                                    {accountId, folders::sent});
        QStringList ids;
        ids.reserve(rows.size());
        for (const auto& row : rows) {
            ids.append(row.text(0));
        }
        return ids;
    });
}

QCoro::Task<void> DatabaseMessageStore::renameMessages(QString accountId, QHash<QString, QString> newIds)
{
    return m_database->transaction([accountId, newIds](SqlConnection& sql) {
        // Bodies and attachments point at the message's key: the three
        // tables agree again before the commit, where the check is made.
        sql.exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        for (auto rename = newIds.cbegin(); rename != newIds.cend(); ++rename) {
            const auto from = messageKey(accountId, rename.key());
            const auto to = messageKey(accountId, rename.value());
            if (from == to || sql.query(QStringLiteral(R"(SELECT 1 FROM "messages" WHERE "id" = ?1)"), {from}).isEmpty()) {
                continue;
            }
            deleteMessageRows(sql, to);
            // The row keeps its rowid, so its search index entry stays valid.
            sql.execute(QStringLiteral(R"(UPDATE "messages" SET "id" = ?2, "remote_id" = ?3 WHERE "id" = ?1)"),
                        {from, to, rename.value()});
            sql.execute(QStringLiteral(R"(UPDATE "message_bodies" SET "message_id" = ?2 WHERE "message_id" = ?1)"),
                        {from, to});
            // An attachment's key is "<message key>/<attachment id>".
            sql.execute(QStringLiteral(R"(UPDATE "attachments" SET "id" = ?2 || substr("id", length(?1) + 1), )"
                                       R"("message_id" = ?2 WHERE "message_id" = ?1)"),
                        {from, to});
        }
        if (const auto settings = settingsOf(sql, accountId)) {
            if (const auto changed = account_settings::withSnoozesRenamed(*settings, newIds)) {
                writeSettings(sql, accountId, *changed);
            }
        }
    });
}

// Message headers and folders

QCoro::Task<void> DatabaseMessageStore::upsertMessage(StoredMessage message)
{
    return m_database->transaction([message](SqlConnection& sql) {
        ensureMailbox(sql, message.accountId, folders::inbox);
        if (message.threadId) {
            ensureThread(sql, message.accountId, *message.threadId);
        }
        // is_flagged and has_attachments are not written: a stored header
        // keeps its star. mailbox_id is, so it returns to the inbox.
        sql.upsert(SqlUpsert(QStringLiteral("messages"))
                       .key(QStringLiteral("id"), message.key())
                       .set(QStringLiteral("account_id"), message.accountId)
                       .set(QStringLiteral("mailbox_id"), folders::inbox)
                       .set(QStringLiteral("thread_id"), sqlValueOf(message.threadId))
                       .set(QStringLiteral("remote_id"), message.remoteId)
                       .set(QStringLiteral("from_address"), message.fromAddress)
                       .set(QStringLiteral("from_display"), sqlValueOf(message.fromDisplay))
                       .set(QStringLiteral("subject"), sqlValueOf(message.subject))
                       .set(QStringLiteral("preview"), sqlValueOf(message.preview))
                       .set(QStringLiteral("sent_at"), epochSeconds(message.sentAt))
                       .set(QStringLiteral("is_read"), flag(message.isRead))
                       .set(QStringLiteral("rfc_message_id"), sqlValueOf(message.rfcMessageId))
                       .set(QStringLiteral("screening_state"), message.screeningState));
        message_search_index::markUnindexed(sql, message.key());
    });
}

QCoro::Task<bool> DatabaseMessageStore::refreshMessage(StoredMessage message)
{
    return m_database->transaction([message](SqlConnection& sql) {
        const int changed = sql.execute(
            QStringLiteral(R"(UPDATE "messages" SET "from_address" = ?2, "from_display" = ?3, "subject" = ?4, )"
                           R"("preview" = ?5, "sent_at" = ?6, "rfc_message_id" = ?7 WHERE "id" = ?1)"),
            {message.key(), message.fromAddress, sqlValueOf(message.fromDisplay), sqlValueOf(message.subject),
             sqlValueOf(message.preview), epochSeconds(message.sentAt), sqlValueOf(message.rfcMessageId)});
        if (changed == 0) {
            return false;
        }
        message_search_index::markUnindexed(sql, message.key());
        return true;
    });
}

QCoro::Task<void> DatabaseMessageStore::removeMessage(QString accountId, QString remoteId)
{
    return m_database->transaction(
        [key = messageKey(accountId, remoteId)](SqlConnection& sql) { deleteMessageRows(sql, key); });
}

QCoro::Task<void> DatabaseMessageStore::setMessageFlags(QString accountId, QString remoteId, MessageFlags flags)
{
    return m_database->run([key = messageKey(accountId, remoteId), flags](SqlConnection& sql) {
        message_rows::writeFlags(sql, key, flags);
    });
}

QCoro::Task<void> DatabaseMessageStore::setFolder(QString accountId, QString remoteId, QString folder)
{
    return m_database->transaction([accountId, remoteId, folder](SqlConnection& sql) {
        message_rows::file(sql, accountId, remoteId, folder);
    });
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::messagesFor(QString accountId, int limit)
{
    // SQLite reads a negative LIMIT as "no limit".
    return selectMessages(QStringLiteral(R"(WHERE "account_id" = ?1 AND "mailbox_id" = ?2 )"
                                         R"(ORDER BY "sent_at" DESC LIMIT ?3)"),
                          {accountId, folders::inbox, qint64(std::max(limit, 0))});
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::messagesIn(QString accountId, QString folder)
{
    return selectMessages(QStringLiteral(R"(WHERE "account_id" = ?1 AND "mailbox_id" = ?2 ORDER BY "sent_at" DESC)"),
                          {accountId, folder});
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::messagesInThread(QString accountId, QString threadId)
{
    // SQLite sorts NULL first ascending and last descending: undated
    // messages count as the oldest.
    return selectMessages(QStringLiteral(R"(WHERE "account_id" = ?1 AND "thread_id" = ?2 ORDER BY "sent_at" ASC)"),
                          {accountId, threadId});
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::starredMessages(QString accountId)
{
    return selectMessages(QStringLiteral(R"(WHERE "account_id" = ?1 AND "is_flagged" = 1 ORDER BY "sent_at" DESC)"),
                          {accountId});
}

QCoro::Task<QStringList> DatabaseMessageStore::unreadInboxIds(QString accountId)
{
    return m_database->run([accountId](SqlConnection& sql) {
        QStringList ids;
        sql.forEach(QStringLiteral(R"(SELECT "remote_id" FROM "messages" WHERE "account_id" = ?1 )"
                                   R"(AND "mailbox_id" = ?2 AND "screening_state" = ?3 AND "is_read" = 0)"),
                    {accountId, folders::inbox, screening_states::accepted},
                    [&ids](const SqlRow& row) {
                        ids.append(row.text(0));
                        return true;
                    });
        return ids;
    });
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::searchMessages(QString accountId, QString query)
{
    // Still one request when the text is empty, so the answer keeps its
    // place among the others.
    return m_database->run([accountId, text = searchText(query)](SqlConnection& sql) {
        return text.isEmpty() ? QList<StoredMessage>{}
                              : message_search_query::find(sql, accountId, text, kSearchLimit);
    });
}

QCoro::Task<QList<StoredMessage>> DatabaseMessageStore::selectMessages(const QString& whereAndOrder,
                                                                       const SqlParams& params)
{
    return m_database->run([whereAndOrder, params](SqlConnection& sql) {
        // Each row becomes a message as it is read: lists run to thousands
        // of rows of several kilobytes, never all held twice.
        QList<StoredMessage> messages;
        sql.forEach(QStringLiteral(R"(SELECT %1 FROM "messages" %2)").arg(message_columns::selectList(), whereAndOrder),
                    params, [&messages](const SqlRow& row) {
                        messages.append(message_columns::messageFrom(row));
                        return true;
                    });
        return messages;
    });
}

// Bodies and attachments

QCoro::Task<void> DatabaseMessageStore::saveBody(QString accountId, QString remoteId, std::optional<QString> plainText,
                                                 std::optional<QString> html)
{
    return m_database->transaction([key = messageKey(accountId, remoteId), plainText, html](SqlConnection& sql) {
        // fetched_at is left out: it keeps the time of the first save.
        sql.upsert(SqlUpsert(QStringLiteral("message_bodies"))
                       .key(QStringLiteral("message_id"), key)
                       .set(QStringLiteral("plain_text"), sqlValueOf(plainText))
                       .set(QStringLiteral("html"), sqlValueOf(html)));
        message_search_index::markUnindexed(sql, key);
    });
}

QCoro::Task<std::optional<StoredBody>> DatabaseMessageStore::bodyFor(QString accountId, QString remoteId)
{
    return m_database->run([key = messageKey(accountId, remoteId)](SqlConnection& sql) -> std::optional<StoredBody> {
        const auto rows = sql.query(
            QStringLiteral(R"(SELECT "plain_text", "html" FROM "message_bodies" WHERE "message_id" = ?1)"), {key});
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return StoredBody{rows.first().optionalText(0), rows.first().optionalText(1)};
    });
}

QCoro::Task<void> DatabaseMessageStore::saveAttachments(QString accountId, QString remoteId,
                                                        QList<MailAttachment> attachments)
{
    // Plain inserts: a repeated attachment id fails the whole transaction and
    // the earlier list stays.
    return m_database->transaction([key = messageKey(accountId, remoteId), attachments](SqlConnection& sql) {
        sql.execute(QStringLiteral(R"(DELETE FROM "attachments" WHERE "message_id" = ?1)"), {key});
        for (const auto& attachment : attachments) {
            sql.execute(QStringLiteral(R"(INSERT INTO "attachments" ("id", "message_id", "filename", "mime_type", )"
                                       R"("size_bytes") VALUES (?1, ?2, ?3, ?4, ?5))"),
                        {attachmentKey(key, attachment.id), key, attachment.filename, sqlValueOf(attachment.mimeType),
                         attachment.sizeBytes});
        }
    });
}

QCoro::Task<QList<MailAttachment>> DatabaseMessageStore::attachmentsFor(QString accountId, QString remoteId)
{
    return m_database->run([key = messageKey(accountId, remoteId)](SqlConnection& sql) {
        const auto rows = sql.query(QStringLiteral(R"(SELECT "id", "filename", "mime_type", "size_bytes" )"
                                                   R"(FROM "attachments" WHERE "message_id" = ?1 ORDER BY "rowid")"),
                                    {key});
        QList<MailAttachment> attachments;
        for (const auto& row : rows) {
            // The attachment id is whatever follows "<message key>/": cut by
            // length, since ids (and keys) may themselves contain "/".
            attachments.append({row.text(0).mid(key.size() + 1), row.text(1), row.optionalText(2), row.integer(3)});
        }
        return attachments;
    });
}

// Sync cursors

QCoro::Task<std::optional<SyncCursorData>> DatabaseMessageStore::cursorFor(QString accountId, QString mailbox)
{
    return m_database->run([accountId, mailbox](SqlConnection& sql) -> std::optional<SyncCursorData> {
        const auto rows = sql.query(QStringLiteral(R"(SELECT "cursor_json" FROM "sync_cursors" )"
                                                   R"(WHERE "account_id" = ?1 AND "mailbox_id" = ?2)"),
                                    {accountId, mailbox});
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return decodeSyncCursor(rows.first().text(0));
    });
}

QCoro::Task<void> DatabaseMessageStore::saveCursor(QString accountId, QString mailbox, SyncCursorData cursor)
{
    // updated_at is left out: it keeps the time of the first save.
    return m_database->upsert(SqlUpsert(QStringLiteral("sync_cursors"))
                                  .key(QStringLiteral("account_id"), accountId)
                                  .key(QStringLiteral("mailbox_id"), mailbox)
                                  .set(QStringLiteral("cursor_json"), encodeSyncCursor(cursor)));
}

// Screening

QCoro::Task<QSet<QString>> DatabaseMessageStore::knownCorrespondents(QString /*accountId*/)
{
    // The cache has no account column: the answer is the same for every account.
    return m_database->run([](SqlConnection& sql) {
        QSet<QString> addresses;
        for (const auto& row : sql.query(QStringLiteral(
                 R"(SELECT "address" FROM "contacts_cache" WHERE "is_known_correspondent" = 1)"))) {
            addresses.insert(row.text(0));
        }
        return addresses;
    });
}

QCoro::Task<QList<SenderRule>> DatabaseMessageStore::senderRules(QString accountId)
{
    return m_database->run([accountId](SqlConnection& sql) {
        const auto rows = sql.query(
            QStringLiteral(R"(SELECT "rule_type", "normalized_value", "action", "priority" FROM "sender_rules" )"
                           R"(WHERE "account_ref" = ?1 AND "deleted_at" IS NULL ORDER BY "rowid")"),
            {accountId});
        QList<SenderRule> rules;
        for (const auto& row : rows) {
            rules.append({ruleTypeFromName(row.text(0)), row.text(1), senderActionFromName(row.text(2)),
                          static_cast<int>(row.integer(3))});
        }
        return rules;
    });
}

QCoro::Task<void> DatabaseMessageStore::saveSenderRule(QString accountId, SenderRule rule)
{
    // One rule per (account, type, value): a new action replaces the old one.
    return m_database->upsert(SqlUpsert(QStringLiteral("sender_rules"))
                                  .key(QStringLiteral("id"), ruleKey(accountId, rule))
                                  .set(QStringLiteral("account_ref"), accountId)
                                  .set(QStringLiteral("rule_type"), ruleTypeName(rule.ruleType))
                                  .set(QStringLiteral("normalized_value"), rule.normalizedValue)
                                  .set(QStringLiteral("action"), senderActionName(rule.action))
                                  .set(QStringLiteral("priority"), qint64(rule.priority)));
}

QCoro::Task<void> DatabaseMessageStore::deleteSenderRule(QString accountId, SenderRule rule)
{
    return m_database->run([key = ruleKey(accountId, rule)](SqlConnection& sql) {
        sql.execute(QStringLiteral(R"(DELETE FROM "sender_rules" WHERE "id" = ?1)"), {key});
    });
}

// Snoozes: kept in the account's settings object.

QCoro::Task<void> DatabaseMessageStore::setSnooze(QString accountId, QString remoteId, QDateTime until)
{
    return m_database->transaction([accountId, remoteId, until](SqlConnection& sql) {
        // An unknown account has no row: the update changes nothing.
        const auto settings = settingsOf(sql, accountId).value_or(QStringLiteral("{}"));
        writeSettings(sql, accountId, account_settings::withSnooze(settings, remoteId, until));
    });
}

QCoro::Task<void> DatabaseMessageStore::clearSnooze(QString accountId, QString remoteId)
{
    return m_database->transaction([accountId, remoteId](SqlConnection& sql) {
        const auto settings = settingsOf(sql, accountId);
        if (!settings) {
            return;
        }
        if (const auto changed = account_settings::withoutSnooze(*settings, remoteId)) {
            writeSettings(sql, accountId, *changed);
        }
    });
}

QCoro::Task<QStringList> DatabaseMessageStore::dueSnoozes(QString accountId, QDateTime now)
{
    return m_database->run([accountId, now](SqlConnection& sql) {
        const auto settings = settingsOf(sql, accountId);
        return settings ? account_settings::dueSnoozes(*settings, now) : QStringList{};
    });
}

// Signatures: kept in the account's settings object.

QCoro::Task<std::optional<QString>> DatabaseMessageStore::signatureOf(QString accountId)
{
    return m_database->run([accountId](SqlConnection& sql) -> std::optional<QString> {
        const auto settings = settingsOf(sql, accountId);
        return settings ? account_settings::signature(*settings) : std::nullopt;
    });
}

QCoro::Task<void> DatabaseMessageStore::setSignature(QString accountId, std::optional<QString> signature)
{
    return m_database->transaction([accountId, signature](SqlConnection& sql) {
        if (const auto settings = settingsOf(sql, accountId)) {
            writeSettings(sql, accountId, account_settings::withSignature(*settings, signature));
        }
    });
}

} // namespace ostrel
