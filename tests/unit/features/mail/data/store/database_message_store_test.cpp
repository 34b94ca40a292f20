// Where the database store differs from the in-memory one on purpose, and
// what only a database can get wrong (rows left behind, transactions,
// foreign keys, stored text that no longer decodes).

#include "core/errors/database_exception.h"
#include "core/json/iso_date_time.h"
#include "features/mail/data/store/database_message_store.h"
#include "support/await.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using testing::await;

// The fixture registers just kAccount. Tests that need rows for kOther must register it first, and
// others use it as an account the database does not know.
const QString kAccount = QStringLiteral("ann@example.com");
const QString kOther = QStringLiteral("bob@example.org");

// Builds a header whose date has whole seconds and whose flags are left at their defaults, so it
// can be compared directly with what the store returns. Subject and rfcMessageId derive from the
// remote id, which keeps several headers distinguishable.
StoredMessage header(const QString& remoteId, const QString& accountId = kAccount)
{
    return StoredMessage{.accountId = accountId,
                         .remoteId = remoteId,
                         .fromAddress = QStringLiteral("carl@example.net"),
                         .subject = QStringLiteral("Subject ") + remoteId,
                         .preview = QStringLiteral("Preview"),
                         .sentAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0)),
                         .rfcMessageId = QStringLiteral("<%1@example.net>").arg(remoteId),
                         .screeningState = screening_states::accepted};
}

// Keeps the order of the list, so comparisons check sorting as well as membership.
QStringList idsOf(const QList<StoredMessage>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.remoteId);
    }
    return ids;
}

// Every test gets a fresh database with one registered account. The members depend on their order:
// m_temp opens m_database, which m_store then uses, and destruction runs the other way, so the
// store and this handle are released before the temporary database.
class DatabaseMessageStoreTest : public ::testing::Test {
protected:
    // The account row has to come first, because the store refuses headers for accounts it does
    // not have.
    void SetUp() override { await(m_store.registerAccount(kAccount, provider_types::gmail)); }

    // Looks at the tables directly, past the store, to find rows its own methods would not show.
    // The default condition "1" is true for every row. Both arguments go into the SQL as they are,
    // so pass literals.
    qint64 count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return await(m_database->query(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)))
            .first()
            .integer(0);
    }

    testing::TempDatabase m_temp;
    std::shared_ptr<AppDatabase> m_database = m_temp.open();
    DatabaseMessageStore m_store{m_database};
};

TEST_F(DatabaseMessageStoreTest, ARuleReplacesTheEarlierRuleForTheSameValue)
{
    const SenderRule accept{RuleType::address, QStringLiteral("carl@example.net"), SenderAction::accept, 0};
    const SenderRule block{RuleType::address, QStringLiteral("carl@example.net"), SenderAction::block, 3};
    // Same value but another type. A rule is identified by type and value together, so this one
    // must survive both the replacement and the deletion of the address rule.
    const SenderRule domain{RuleType::domain, QStringLiteral("carl@example.net"), SenderAction::accept, 0};
    await(m_store.saveSenderRule(kAccount, accept));
    await(m_store.saveSenderRule(kAccount, domain));
    await(m_store.saveSenderRule(kAccount, block));
    // The block rule stands first although it was saved last, and the earlier accept rule for that
    // address is gone.
    EXPECT_EQ(await(m_store.senderRules(kAccount)), QList<SenderRule>({block, domain}));
    EXPECT_TRUE(await(m_store.senderRules(kOther)).isEmpty());

    // Deleting matches type and value, whatever the action.
    await(m_store.deleteSenderRule(kAccount, accept));
    EXPECT_EQ(await(m_store.senderRules(kAccount)), QList{domain});
}

TEST_F(DatabaseMessageStoreTest, StoringAHeaderAgainFilesItInTheInboxUnreadButKeepsTheStar)
{
    await(m_store.upsertMessage(header(QStringLiteral("1"))));
    await(m_store.setFolder(kAccount, QStringLiteral("1"), folders::archive));
    // Changes every flag away from what a new header has, so the second upsert shows which of them
    // it resets.
    await(m_store.setMessageFlags(kAccount, QStringLiteral("1"),
                                  {.isRead = true, .isStarred = true, .screeningState = screening_states::blocked}));

    await(m_store.upsertMessage(header(QStringLiteral("1"))));

    // Starting from a fresh header states the rule: folder, read flag and screening state go back
    // to their initial values, and the star alone carries over from the stored row.
    auto expected = header(QStringLiteral("1"));
    expected.isStarred = true;
    EXPECT_EQ(await(m_store.messagesFor(kAccount, 50)), QList{expected});
    EXPECT_TRUE(await(m_store.messagesIn(kAccount, folders::archive)).isEmpty());
}

TEST_F(DatabaseMessageStoreTest, RemovingOrClearingMessagesRemovesTheirBodiesAndAttachments)
{
    const QList<MailAttachment> attachments{{QStringLiteral("a1"), QStringLiteral("a.pdf"), std::nullopt, 1}};
    await(m_store.registerAccount(kOther, provider_types::imapSmtp));
    // Remote id "1" exists in both accounts, so a removal that matched on the remote id alone
    // would delete one row too many.
    for (const auto& message : {header(QStringLiteral("1")), header(QStringLiteral("2")), header(QStringLiteral("3")),
                                header(QStringLiteral("1"), kOther)}) {
        await(m_store.upsertMessage(message));
        await(m_store.saveBody(message.accountId, message.remoteId, QStringLiteral("body")));
        await(m_store.saveAttachments(message.accountId, message.remoteId, attachments));
    }

    await(m_store.removeMessage(kAccount, QStringLiteral("1")));
    // Four messages were stored, each with one body and one attachment. Removing one leaves three
    // in each table, and clearing kAccount then leaves the single message of kOther.
    EXPECT_EQ(count(QStringLiteral("messages")), 3);
    EXPECT_EQ(count(QStringLiteral("message_bodies")), 3);
    EXPECT_EQ(count(QStringLiteral("attachments")), 3);

    await(m_store.clearAccount(kAccount));
    EXPECT_EQ(count(QStringLiteral("messages")), 1);
    EXPECT_EQ(count(QStringLiteral("message_bodies")), 1);
    EXPECT_EQ(count(QStringLiteral("attachments")), 1);
    EXPECT_EQ(await(m_store.attachmentsFor(kOther, QStringLiteral("1"))), attachments);
}

TEST_F(DatabaseMessageStoreTest, DuplicateAttachmentIdsFailAndKeepTheEarlierList)
{
    await(m_store.upsertMessage(header(QStringLiteral("1"))));
    const QList<MailAttachment> earlier{{QStringLiteral("2"), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 5}};
    await(m_store.saveAttachments(kAccount, QStringLiteral("1"), earlier));

    const MailAttachment twice{QStringLiteral("3"), QStringLiteral("b.txt"), std::nullopt, 0};
    // The first of the pair is valid by itself and the clash comes with the second. For the
    // earlier list to survive, removing the old rows and adding the new ones must succeed or fail
    // as a whole.
    EXPECT_THROW(await(m_store.saveAttachments(kAccount, QStringLiteral("1"), {twice, twice})), DatabaseException);

    EXPECT_EQ(await(m_store.attachmentsFor(kAccount, QStringLiteral("1"))), earlier);
}

TEST_F(DatabaseMessageStoreTest, AttachmentIdsAreReadBackByLengthEvenWithSlashes)
{
    // An account and a remote id that themselves contain "/".
    const auto account = QStringLiteral("odd/account@example.com");
    await(m_store.registerAccount(account, provider_types::imapSmtp));
    await(m_store.upsertMessage(header(QStringLiteral("r/1"), account)));
    // Account, remote id and attachment id all contain slashes, and one attachment id is empty. If
    // they were joined with "/", splitting at the slashes could not recover the parts, so the
    // exact ids and their order are compared.
    const QList<MailAttachment> attachments{
        {QStringLiteral("x/y/z"), QStringLiteral("a"), std::nullopt, 0},
        {QStringLiteral("/"), QStringLiteral("b"), std::nullopt, 0},
        {QString(), QStringLiteral("c"), std::nullopt, 0},
    };
    await(m_store.saveAttachments(account, QStringLiteral("r/1"), attachments));
    EXPECT_EQ(await(m_store.attachmentsFor(account, QStringLiteral("r/1"))), attachments);
}

TEST_F(DatabaseMessageStoreTest, SettingsOfAnUnregisteredAccountAreNotStored)
{
    const auto stranger = QStringLiteral("nobody@example.com");
    const QDateTime wake(QDate(2026, 3, 1), QTime(9, 0));
    // None of these three calls throws for an unknown account; they simply have no effect.
    await(m_store.setSnooze(stranger, QStringLiteral("1"), wake));
    await(m_store.setSignature(stranger, QStringLiteral("Nobody")));
    await(m_store.clearSnooze(stranger, QStringLiteral("1")));

    // Asking a year after the wake time means that a snooze stored by mistake would be due and
    // therefore show up.
    EXPECT_TRUE(await(m_store.dueSnoozes(stranger, wake.addYears(1))).isEmpty());
    EXPECT_EQ(await(m_store.signatureOf(stranger)), std::nullopt);
    // The one row is the fixture's account: saving settings must not create an account on the
    // side.
    EXPECT_EQ(count(QStringLiteral("accounts")), 1);
}

TEST_F(DatabaseMessageStoreTest, SettingsKeepTheirOtherKeys)
{
    // Writes the column directly to plant a key the store does not know and a snooze without an
    // offset.
    await(m_database->execute(QStringLiteral(R"(UPDATE "accounts" SET "settings_json" = ?1)"),
                              {QStringLiteral(R"({"theme":"dark","_snoozes":{"9":"2026-01-01T00:00:00.000"}})")}));
    await(m_store.setSignature(kAccount, QStringLiteral("<b>Ann</b>")));
    await(m_store.setSnooze(kAccount, QStringLiteral("1"), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250))));
    // Cleared last, when snooze "1" is already there. "_snoozes" thus keeps its old place before
    // "signatureHtml", even though the signature was set before the new snooze.
    await(m_store.clearSnooze(kAccount, QStringLiteral("9")));

    // Snooze times keep their milliseconds, here 250, unlike the message and draft dates, which
    // are cut to whole seconds.
    const auto wake = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250));
    EXPECT_EQ(await(m_database->query(QStringLiteral(R"(SELECT "settings_json" FROM "accounts")"))).first().text(0),
              QStringLiteral(R"({"theme":"dark","_snoozes":{"1":"%1"},"signatureHtml":"<b>Ann</b>"})")
                  .arg(toIsoLocalTextWithOffset(wake)));
}

TEST_F(DatabaseMessageStoreTest, QueuedOperationsAreRowsOfThePendingOperationsTable)
{
    // The account is given in the payload alone, and the account_id column expected below has to
    // be filled from it. The map sorts its keys, which fixes the order in the stored JSON.
    QVariantMap payload{{payload_keys::account, kAccount}, {payload_keys::mailbox, folders::inbox}};
    const PendingOperation trash{.id = QStringLiteral("op-1-0"),
                                 .type = OperationType::deleteMessage,
                                 .target = QStringLiteral("m1"),
                                 .payload = payload,
                                 .attempts = 5};
    // The status is not a field of the operation set here: it follows from the list the operation
    // is passed in, so an entry under failed is stored as "failed".
    await(m_store.writeChanges({}, {.failed = {trash}}));

    const auto rows = await(m_database->query(QStringLiteral(
        R"(SELECT "id", "account_id", "op_type", "target", "payload_json", "attempts", "status" FROM "pending_operations")")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text(0), QStringLiteral("op-1-0"));
    EXPECT_EQ(rows.first().text(1), kAccount);
    // The stored name is "delete", not the enumerator's deleteMessage. Rows already in a database
    // depend on this text, so renaming the enumerator must not change it.
    EXPECT_EQ(rows.first().text(2), QStringLiteral("delete"));
    EXPECT_EQ(rows.first().text(3), QStringLiteral("m1"));
    EXPECT_EQ(rows.first().text(4), QStringLiteral(R"({"account":"ann@example.com","mailbox":"INBOX"})"));
    EXPECT_EQ(rows.first().integer(5), 5);
    EXPECT_EQ(rows.first().text(6), QStringLiteral("failed"));
}

TEST_F(DatabaseMessageStoreTest, SearchNeutralisesWildcardsAndLooksIntoBodies)
{
    // "Plan A B" and "plan a_b" differ in a single character, which is what shows how an
    // underscore in the query is treated.
    auto spaced = header(QStringLiteral("spaced"));
    spaced.subject = QStringLiteral("Plan A B");
    auto underscored = header(QStringLiteral("underscored"));
    underscored.subject = QStringLiteral("plan a_b");
    auto percent = header(QStringLiteral("percent"));
    percent.subject = QStringLiteral("50% off");
    auto umlaut = header(QStringLiteral("umlaut"));
    umlaut.subject = QStringLiteral("ÄRGER");
    for (const auto& message : {spaced, underscored, percent, umlaut, header(QStringLiteral("bodied")),
                                header(QStringLiteral("bodiless"))}) {
        await(m_store.upsertMessage(message));
    }
    await(m_store.saveBody(kAccount, QStringLiteral("bodied"), QStringLiteral("the zircon report")));

    const auto search = [&](const char* query) {
        return idsOf(await(m_store.searchMessages(kAccount, QString::fromUtf8(query))));
    };
    // A query made up of wildcards and spaces has nothing left to look for and finds nothing,
    // where a raw LIKE pattern of "%" would match every message.
    EXPECT_TRUE(search("%").isEmpty());
    EXPECT_TRUE(search(" _ ").isEmpty());
    // The underscore counts as a space, so "A_B" finds "Plan A B" and not the subject that really
    // contains an underscore. In the same way "50%" searches for "50".
    EXPECT_EQ(search("A_B"), QStringList{QStringLiteral("spaced")});
    EXPECT_EQ(search("50%"), QStringList{QStringLiteral("percent")});
    EXPECT_EQ(search("zircon"), QStringList{QStringLiteral("bodied")});
    // SQLite's own LIKE ignores case for ASCII letters only, so matching "ärger" with "ÄRGER"
    // takes more than the plain operator.
    EXPECT_EQ(search("ärger"), QStringList{QStringLiteral("umlaut")});

    const auto found = await(m_store.searchMessages(kAccount, QStringLiteral("zircon")));
    ASSERT_EQ(found.size(), 1);
    // The header was stored with an rfcMessageId, yet the search result comes without it. Take a
    // message from messagesFor when that field is needed, and do not write a search result back as
    // a full header.
    EXPECT_EQ(found.first().rfcMessageId, std::nullopt);
    EXPECT_EQ(found.first().subject, QStringLiteral("Subject bodied"));
}

TEST_F(DatabaseMessageStoreTest, DatesKeepWholeSeconds)
{
    auto message = header(QStringLiteral("1"));
    // In zones that put clocks back that night, 02:30 happens twice. The expected values therefore
    // go through seconds since the epoch, which name one moment whichever pass Qt picks.
    message.sentAt = QDateTime(QDate(2026, 10, 25), QTime(2, 30, 15, 999));
    await(m_store.upsertMessage(message));
    const LocalDraft draft{.id = QStringLiteral("d"), .accountId = kAccount,
                           .updatedAt = QDateTime(QDate(2026, 3, 29), QTime(3, 30, 1, 500))};
    await(m_store.saveDraft(draft));

    const auto stored = await(m_store.messagesFor(kAccount, 1)).first();
    // The fraction is cut off, not rounded: 15.999 seconds is stored as 15.
    EXPECT_EQ(stored.sentAt, QDateTime::fromSecsSinceEpoch(message.sentAt->toSecsSinceEpoch()));
    EXPECT_EQ(stored.sentAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(stored.sentAt->time().msec(), 0);
    EXPECT_EQ(await(m_store.draftsFor(kAccount)).first().updatedAt,
              QDateTime::fromSecsSinceEpoch(draft.updatedAt.toSecsSinceEpoch()));
    // Reads the column itself to pin the stored unit, seconds since the epoch. A change to
    // milliseconds could pass the round trip above but would misread existing rows.
    EXPECT_EQ(await(m_database->query(QStringLiteral(R"(SELECT "sent_at" FROM "messages")"))).first().integer(0),
              message.sentAt->toSecsSinceEpoch());
}

TEST_F(DatabaseMessageStoreTest, HeadersOfUnknownAccountsAreRefused)
{
    EXPECT_THROW(await(m_store.upsertMessage(header(QStringLiteral("1"), kOther))), DatabaseException);
    EXPECT_EQ(count(QStringLiteral("messages")), 0);
    // The refused header must not leave a mailbox row behind either, so the failure has to undo
    // the whole write.
    EXPECT_EQ(count(QStringLiteral("mailboxes")), 0);
}

TEST_F(DatabaseMessageStoreTest, AHeaderWithAThreadGetsAMinimalThreadRow)
{
    auto message = header(QStringLiteral("sent-1"));
    message.threadId = QStringLiteral("t-1");
    await(m_store.upsertMessage(message));
    // Storing the same header twice must neither add a second thread row nor raise its
    // message_count to 2.
    await(m_store.upsertMessage(message));

    const auto rows = await(m_database->query(
        QStringLiteral(R"(SELECT "id", "account_id", "subject", "message_count" FROM "threads")")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text(0), QStringLiteral("t-1"));
    EXPECT_EQ(rows.first().text(1), kAccount);
    // The thread's subject stays null although the message has one: the row holds the bare minimum
    // and does not copy from the header.
    EXPECT_TRUE(rows.first().isNull(2));
    EXPECT_EQ(rows.first().integer(3), 1);
}

// Pairs an SQL statement that spoils one stored JSON column with the store call that has to notice
// it.
struct DamagedCase {
    const char* name;
    const char* statement;
    std::function<void(MessageStore&)> read;
};

class DamagedStoredJson : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedStoredJson, IsRaisedAsADatabaseError)
{
    testing::TempDatabase temp;
    auto database = temp.open();
    DatabaseMessageStore store(database);
    await(store.registerAccount(kAccount, provider_types::gmail));
    // The draft and the cursor must exist before the damage is done: an UPDATE on an empty table
    // changes nothing, and the read would then succeed with an empty result.
    await(store.saveDraft(LocalDraft{.id = QStringLiteral("d"), .accountId = kAccount, .updatedAt = QDateTime::currentDateTime()}));
    await(store.saveCursor(kAccount, folders::inbox, SyncCursorData({{QStringLiteral("historyId"), QStringLiteral("1")}})));
    await(database->execute(QString::fromUtf8(GetParam().statement)));

    // Damaged text must surface as an exception. Returning an empty value would look like missing
    // data, and a later save could then overwrite what is left.
    EXPECT_THROW(GetParam().read(store), DatabaseException);
}

// The damage ranges from text that does not parse, cut off or not JSON at all, to valid JSON of
// the wrong shape: an array in place of an object, and a boolean where the cursor holds text. A
// cursor is thus read more strictly than a signature, where a wrong type merely counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoredJson,
    ::testing::Values(
        DamagedCase{"Settings", R"(UPDATE "accounts" SET "settings_json" = '{"signatureHtml":')",
                    [](MessageStore& store) { await(store.signatureOf(kAccount)); }},
        DamagedCase{"SettingsArray", R"(UPDATE "accounts" SET "settings_json" = '[]')",
                    [](MessageStore& store) { await(store.dueSnoozes(kAccount, QDateTime::currentDateTime())); }},
        DamagedCase{"Draft", R"(UPDATE "drafts" SET "recipients_json" = 'to: dana')",
                    [](MessageStore& store) { await(store.draftsFor(kAccount)); }},
        DamagedCase{"Cursor", R"(UPDATE "sync_cursors" SET "cursor_json" = '{"historyId":true}')",
                    [](MessageStore& store) { await(store.cursorFor(kAccount, folders::inbox)); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
