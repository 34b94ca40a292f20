#include "core/db/app_schema.h"

#include "core/db/message_search_index.h"
#include "core/db/sql_connection.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace ostrel::app_schema {
namespace {

#define OSTREL_NOW "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"

struct Table {
    const char* name;
    const char* definition;
};

// Dates are INTEGER seconds since the epoch; booleans INTEGER 0/1 with a CHECK.
const std::array<Table, 13> kTables{{
    {"accounts", R"("id" TEXT NOT NULL,
  "email" TEXT NOT NULL,
  "display_name" TEXT,
  "provider_type" TEXT NOT NULL,
  "settings_json" TEXT NOT NULL DEFAULT '{}',
  "created_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("id"))"},
    {"mailboxes", R"("id" TEXT NOT NULL,
  "account_id" TEXT NOT NULL REFERENCES accounts (id),
  "remote_id" TEXT NOT NULL,
  "name" TEXT NOT NULL,
  "role" TEXT,
  "sort_order" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("id"))"},
    {"threads", R"("id" TEXT NOT NULL,
  "account_id" TEXT NOT NULL REFERENCES accounts (id),
  "subject" TEXT,
  "last_message_at" INTEGER,
  "message_count" INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY ("id"))"},
    {"messages", R"("id" TEXT NOT NULL,
  "account_id" TEXT NOT NULL REFERENCES accounts (id),
  "mailbox_id" TEXT NOT NULL REFERENCES mailboxes (id),
  "thread_id" TEXT REFERENCES threads (id),
  "remote_id" TEXT NOT NULL,
  "from_address" TEXT NOT NULL,
  "from_display" TEXT,
  "subject" TEXT,
  "preview" TEXT,
  "sent_at" INTEGER,
  "is_read" INTEGER NOT NULL DEFAULT 0 CHECK ("is_read" IN (0, 1)),
  "is_flagged" INTEGER NOT NULL DEFAULT 0 CHECK ("is_flagged" IN (0, 1)),
  "has_attachments" INTEGER NOT NULL DEFAULT 0 CHECK ("has_attachments" IN (0, 1)),
  "rfc_message_id" TEXT,
  "screening_state" TEXT,
  PRIMARY KEY ("id"))"},
    {"message_bodies", R"("message_id" TEXT NOT NULL REFERENCES messages (id),
  "plain_text" TEXT,
  "html" TEXT,
  "fetched_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("message_id"))"},
    {"attachments", R"("id" TEXT NOT NULL,
  "message_id" TEXT NOT NULL REFERENCES messages (id),
  "filename" TEXT NOT NULL,
  "mime_type" TEXT,
  "size_bytes" INTEGER NOT NULL DEFAULT 0,
  "local_path" TEXT,
  PRIMARY KEY ("id"))"},
    {"drafts", R"("id" TEXT NOT NULL,
  "account_id" TEXT NOT NULL REFERENCES accounts (id),
  "recipients_json" TEXT NOT NULL DEFAULT '[]',
  "subject" TEXT,
  "body" TEXT,
  "in_reply_to" TEXT,
  "updated_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("id"))"},
    {"sync_cursors", R"("account_id" TEXT NOT NULL REFERENCES accounts (id),
  "mailbox_id" TEXT NOT NULL,
  "cursor_json" TEXT NOT NULL,
  "updated_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("account_id", "mailbox_id"))"},
    {"pending_operations", R"("id" TEXT NOT NULL,
  "account_id" TEXT NOT NULL,
  "op_type" TEXT NOT NULL,
  "target" TEXT NOT NULL,
  "payload_json" TEXT NOT NULL DEFAULT '{}',
  "attempts" INTEGER NOT NULL DEFAULT 0,
  "status" TEXT NOT NULL DEFAULT 'pending',
  "created_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("id"))"},
    {"sender_rules", R"("id" TEXT NOT NULL,
  "account_ref" TEXT NOT NULL,
  "rule_type" TEXT NOT NULL,
  "normalized_value" TEXT NOT NULL,
  "action" TEXT NOT NULL,
  "priority" INTEGER NOT NULL DEFAULT 0,
  "updated_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  "deleted_at" INTEGER,
  PRIMARY KEY ("id"))"},
    {"ai_results", R"("id" TEXT NOT NULL,
  "feature" TEXT NOT NULL,
  "subject_ref" TEXT,
  "result_text" TEXT NOT NULL,
  "billing_source" TEXT NOT NULL,
  "created_at" INTEGER NOT NULL DEFAULT )" OSTREL_NOW R"(,
  PRIMARY KEY ("id"))"},
    {"contacts_cache", R"("address" TEXT NOT NULL,
  "display_name" TEXT,
  "is_known_correspondent" INTEGER NOT NULL DEFAULT 0 CHECK ("is_known_correspondent" IN (0, 1)),
  PRIMARY KEY ("address"))"},
    {"app_settings", R"("key" TEXT NOT NULL,
  "value" TEXT NOT NULL,
  PRIMARY KEY ("key"))"},
}};

#undef OSTREL_NOW

struct Index {
    const char* name;
    const char* definition;
};

// Indexes for the message store's lists: the inbox page and folder lists walk
// (account, folder) newest first; searches walk (account, screening state)
// newest first; stars and threads use small partial indexes; attachments are
// found (and checked on message deletes) by message.
const std::array<Index, 5> kIndexes{{
    {"messages_by_mailbox", R"("messages" ("account_id", "mailbox_id", "sent_at"))"},
    {"messages_by_screening", R"("messages" ("account_id", "screening_state", "sent_at"))"},
    {"messages_starred", R"("messages" ("account_id", "sent_at") WHERE "is_flagged" = 1)"},
    {"messages_by_thread", R"("messages" ("account_id", "thread_id", "sent_at") WHERE "thread_id" IS NOT NULL)"},
    {"attachments_by_message", R"("attachments" ("message_id"))"},
}};

void createTables(SqlConnection& connection)
{
    for (const auto& table : kTables) {
        connection.exec(QStringLiteral("CREATE TABLE \"%1\" (\n  %2\n)")
                            .arg(QLatin1String(table.name), QString::fromUtf8(table.definition)));
    }
}

void createIndexes(SqlConnection& connection)
{
    for (const auto& index : kIndexes) {
        connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON %2")
                            .arg(QLatin1String(index.name), QString::fromUtf8(index.definition)));
    }
}

int versionOf(SqlConnection& connection)
{
    return static_cast<int>(connection.query(QStringLiteral("PRAGMA user_version")).first().integer(0));
}

bool hasEveryIndex(SqlConnection& connection)
{
    QStringList present;
    for (const auto& row : connection.query(QStringLiteral(R"(SELECT "name" FROM "sqlite_master" WHERE "type" = 'index')"))) {
        present.append(row.text(0));
    }
    return std::all_of(kIndexes.begin(), kIndexes.end(),
                       [&](const Index& index) { return present.contains(QLatin1String(index.name)); });
}

void migrate(SqlConnection& sql)
{
    // Read again inside the transaction: another program may have migrated
    // the file since the first look.
    const auto version = versionOf(sql);
    if (version >= kVersion && hasEveryIndex(sql)) {
        return;
    }
    if (version == 0) {
        createTables(sql);
    } else if (version == 1) {
        sql.exec(QStringLiteral(R"(ALTER TABLE "messages" ADD COLUMN "rfc_message_id" TEXT)"));
    }
    // Also reaches files written before these indexes existed.
    createIndexes(sql);
    if (version < 3) {
        // The messages already stored are indexed in the background, like
        // any message written later: opening the file only marks them.
        message_search_index::create(sql);
        message_search_index::markEverythingUnindexed(sql);
    } else if (version == 3) {
        // Version 3 indexed every write at once: its index is complete.
        message_search_index::createUnindexedMarks(sql);
    }
    if (version < kVersion) {
        sql.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
    }
}

} // namespace

QStringList tableNames()
{
    QStringList names;
    for (const auto& table : kTables) {
        names.append(QLatin1String(table.name));
    }
    return names;
}

void prepare(SqlConnection& connection)
{
    const auto version = versionOf(connection);
    if (version > kVersion) {
        // Written by a newer program: leave its schema alone.
        return;
    }
    // A current file is only read: opening it writes nothing, so it opens
    // while another program holds the write lock.
    if (version == kVersion && hasEveryIndex(connection)) {
        return;
    }
    connection.inTransaction(migrate);
}

} // namespace ostrel::app_schema
