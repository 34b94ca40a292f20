// One account's sync pass over a scripted provider, against every store.

#include "features/mail/domain/sync_service.h"

#include "core/errors/ostrel_exception.h"

#include "support/await.h"
#include "support/fake_mail_provider.h"
#include "support/message_store_kinds.h"

#include <gtest/gtest.h>

namespace ostrel::testing {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageStoreKind. Failure messages then show the store's name.
void PrintTo(const MessageStoreKind& kind, std::ostream* out)
{
    *out << kind.name;
}

} // namespace ostrel::testing

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.com");

// A cursor with a single entry, so the tests can tell positions apart by one number, for example 7
// before a pass and 8 after it.
SyncCursorData cursor(qint64 historyId)
{
    return SyncCursorData({{QStringLiteral("historyId"), CursorValue(historyId)}});
}

// Sorts the ids so that a comparison does not depend on the order a store returns. Expected lists
// must therefore be written in sorted order. Duplicates are kept, so a second copy of a message
// would show up as an extra entry.
QStringList idsOf(const QList<StoredMessage>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.remoteId);
    }
    ids.sort();
    return ids;
}

// Runs the same tests against each kind of store. A test seeds the store and the fake mailbox,
// calls syncPass(), then reads the store back. What the provider reports is set in
// m_mailbox.syncResult, apart from the messages it can deliver.
class SyncServicePass : public ::testing::TestWithParam<testing::MessageStoreKind> {
protected:
    void SetUp() override
    {
        // The harness has to exist first, because store() dereferences it. The account is
        // registered before a test saves rules, cursors or messages under it.
        m_harness = GetParam().make();
        await(store().registerAccount(kAccount, provider_types::gmail));
    }

    MessageStore& store() { return m_harness->store(); }

    // Makes a message available for fetching but does not list it: a pass asks for it only when
    // its id is also in syncResult. The returned reference lets a test change the message
    // afterwards, and the first test still uses it after two more calls, so it must stay valid
    // while the mailbox grows.
    MailMessage& serve(const QString& remoteId, const QString& from = QStringLiteral("carl@shop.example"))
    {
        auto& message = m_mailbox.add(remoteId, from);
        message.subject = QStringLiteral("Subject ") + remoteId;
        message.plainText = QStringLiteral("Body of ") + remoteId;
        message.sentAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
        return message;
    }

    // Builds a new service for each call, so only the store and the fake provider carry anything
    // from one pass to the next. The result maps old message ids to new ones for messages renamed
    // in this pass. A failure inside the pass comes out of here as an exception.
    QHash<QString, QString> syncPass()
    {
        const ScreeningEngine engine;
        SyncService service(store(), m_provider, engine);
        return await(service.syncAccount(kAccount));
    }

    // Covers the inbox only. Messages moved to another folder are missing here and have to be read
    // through messagesIn().
    QList<StoredMessage> stored() { return await(store().messagesFor(kAccount, 100)); }

    // Searches stored(), so a message outside the inbox gives nullopt, just like an unknown one.
    // Tests that dereference the result directly rely on the message being in the inbox.
    std::optional<StoredMessage> storedMessage(const QString& remoteId)
    {
        for (const auto& message : stored()) {
            if (message.remoteId == remoteId) {
                return message;
            }
        }
        return std::nullopt;
    }

    void storeHeader(const QString& remoteId)
    {
        await(store().upsertMessage(StoredMessage{.accountId = kAccount,
                                                  .remoteId = remoteId,
                                                  .fromAddress = QStringLiteral("old@shop.example"),
                                                  .sentAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0)),
                                                  .screeningState = screening_states::accepted}));
    }

    testing::FakeMailProvider m_provider;
    // Refers into m_provider and so must be declared after it.
    testing::FakeMailbox& m_mailbox = m_provider.mailbox();

private:
    std::unique_ptr<testing::MessageStoreHarness> m_harness;
};

TEST_P(SyncServicePass, FirstPassStartsFromEmptyCursorAndStoresScreenedHeaders)
{
    // One accepting address rule and one blocking domain rule; together with a sender that matches
    // neither, they cover the three screening results checked below.
    await(store().saveSenderRule(kAccount, SenderRule{.ruleType = RuleType::address,
                                                      .normalizedValue = QStringLiteral("friend@home.example"),
                                                      .action = SenderAction::accept}));
    await(store().saveSenderRule(kAccount, SenderRule{.ruleType = RuleType::domain,
                                                      .normalizedValue = QStringLiteral("spam.example"),
                                                      .action = SenderAction::block}));
    auto& full = serve(QStringLiteral("m1"), QStringLiteral("  Friend@Home.EXAMPLE "));
    full.fromDisplay = QStringLiteral("A Friend");
    full.plainText = QStringLiteral("Line one\n\nLine two, the whole text and not a snippet of it.");
    full.rfcMessageId = QStringLiteral("<m1@home.example>");
    // HTML and an attachment are delivered so that the checks at the end can show that a pass does
    // not save them.
    full.html = QStringLiteral("<p>Line one</p>");
    full.attachments = {MailAttachment{.id = QStringLiteral("1"), .filename = QStringLiteral("a.pdf")}};
    serve(QStringLiteral("m2"), QStringLiteral("deals@spam.example"));
    serve(QStringLiteral("m3"), QStringLiteral("stranger@else.example"));
    m_mailbox.syncResult = SyncResult{.cursor = cursor(42),
                                       .newIds = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}};

    syncPass();

    ASSERT_EQ(m_mailbox.cursorsSeen.size(), 1);
    // No cursor has been saved for this account, so the provider is handed an empty one. Number 42
    // comes from the result and is stored for the inbox.
    EXPECT_TRUE(m_mailbox.cursorsSeen.first().isEmpty());
    EXPECT_EQ(m_mailbox.fetched, (QStringList{"m1", "m2", "m3"}));
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(42));

    const auto m1 = storedMessage(QStringLiteral("m1"));
    ASSERT_TRUE(m1);
    // Compares the whole record, so a field that is mapped wrongly or left out fails here. The
    // preview is the full plain text, blank line included.
    EXPECT_EQ(*m1, (StoredMessage{.accountId = kAccount,
                                  .remoteId = QStringLiteral("m1"),
                                  .threadId = std::nullopt,
                                  .fromAddress = QStringLiteral("friend@home.example"),
                                  .fromDisplay = QStringLiteral("A Friend"),
                                  .subject = QStringLiteral("Subject m1"),
                                  .preview = full.plainText,
                                  .sentAt = full.sentAt,
                                  .isRead = false,
                                  .isStarred = false,
                                  .rfcMessageId = QStringLiteral("<m1@home.example>"),
                                  .screeningState = screening_states::accepted}));
    EXPECT_EQ(storedMessage(QStringLiteral("m2"))->screeningState, screening_states::blocked);
    EXPECT_EQ(storedMessage(QStringLiteral("m3"))->screeningState, screening_states::pending);
    // Bodies and attachments wait until the message is opened.
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("m1"))), std::nullopt);
    EXPECT_TRUE(await(store().attachmentsFor(kAccount, QStringLiteral("m1"))).isEmpty());
}

TEST_P(SyncServicePass, MailFromAnyConnectedAccountIsNeverScreenedNorBlocked)
{
    // This account is only registered and never synced here. Its mail is accepted because the
    // address belongs to a connected account, not because it is the one being synced.
    await(store().registerAccount(QStringLiteral("bob@work.example"), provider_types::imapSmtp));
    // Covers Bob's own address as well. If rules were applied before the check for connected
    // accounts, his message would be blocked; Eve's, from the same domain, shows that the rule
    // does work.
    await(store().saveSenderRule(kAccount, SenderRule{.ruleType = RuleType::domain,
                                                      .normalizedValue = QStringLiteral("work.example"),
                                                      .action = SenderAction::block}));
    // The upper-case address shows that own addresses are matched without regard to case.
    serve(QStringLiteral("own"), kAccount.toUpper());
    serve(QStringLiteral("other"), QStringLiteral("Bob@Work.Example"));
    serve(QStringLiteral("colleague"), QStringLiteral("eve@work.example"));
    m_mailbox.syncResult = SyncResult{.cursor = cursor(1),
                                       .newIds = {QStringLiteral("own"), QStringLiteral("other"),
                                                  QStringLiteral("colleague")}};

    syncPass();

    EXPECT_EQ(storedMessage(QStringLiteral("own"))->screeningState, screening_states::accepted);
    EXPECT_EQ(storedMessage(QStringLiteral("other"))->screeningState, screening_states::accepted);
    EXPECT_EQ(storedMessage(QStringLiteral("colleague"))->screeningState, screening_states::blocked);
}

TEST_P(SyncServicePass, LaterPassSendsStoredCursorAndAppliesRemovals)
{
    storeHeader(QStringLiteral("old1"));
    storeHeader(QStringLiteral("old2"));
    await(store().saveCursor(kAccount, folders::inbox, cursor(7)));
    serve(QStringLiteral("n1"));
    // One of the deleted ids was never stored. Removing it must be harmless, since a provider may
    // report messages this store has not seen.
    m_mailbox.syncResult = SyncResult{.cursor = cursor(8),
                                       .newIds = {QStringLiteral("n1")},
                                       .deletedIds = {QStringLiteral("old2"), QStringLiteral("never-stored")}};

    syncPass();

    // The pass sends the saved position 7 and, once the changes are applied, replaces it with 8.
    EXPECT_EQ(m_mailbox.cursorsSeen, (QList<SyncCursorData>{cursor(7)}));
    EXPECT_EQ(idsOf(stored()), (QStringList{"n1", "old1"}));
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(8));
}

TEST_P(SyncServicePass, ResetDropsOldHeadersBeforeStoringNewOnes)
{
    storeHeader(QStringLiteral("old1"));
    await(store().saveBody(kAccount, QStringLiteral("old1"), QStringLiteral("kept text")));
    await(store().saveCursor(kAccount, folders::inbox, cursor(7)));
    serve(QStringLiteral("n1"));
    serve(QStringLiteral("old1"));
    // A reset without idsStayValid: the stored headers go first, then the listed messages are
    // stored. In the other order, the newly stored n1 and old1 would be dropped again.
    m_mailbox.syncResult
        = SyncResult{.cursor = cursor(100), .newIds = {QStringLiteral("n1"), QStringLiteral("old1")}, .reset = true};

    syncPass();

    EXPECT_EQ(idsOf(stored()), (QStringList{"n1", "old1"}));
    // The re-listed message is the fetched one, not the header from before.
    EXPECT_EQ(storedMessage(QStringLiteral("old1"))->fromAddress, QStringLiteral("carl@shop.example"));
    if (GetParam().name == "InMemory") {
        // Only the in-memory store keeps bodies across a reset; the database
        // store drops them with the headers.
        EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("old1"))),
                  StoredBody{.plainText = QStringLiteral("kept text")});
    }
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(100));
}

TEST_P(SyncServicePass, ResetWithoutNewIdsKeepsOnlyTheSentRecordsThatExistOnlyHere)
{
    // Three stored headers, one each in the inbox, the archive and the sent folder. Only the sent
    // one may survive the reset.
    storeHeader(QStringLiteral("old1"));
    storeHeader(QStringLiteral("old2"));
    await(store().setFolder(kAccount, QStringLiteral("old2"), folders::archive));
    storeHeader(QStringLiteral("sent-d1"));
    await(store().setFolder(kAccount, QStringLiteral("sent-d1"), folders::sent));
    // Lists nothing new, so the reset alone has to clear the folders, and the cursor must still
    // move on to 100.
    m_mailbox.syncResult = SyncResult{.cursor = cursor(100), .reset = true};

    syncPass();

    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(await(store().messagesIn(kAccount, folders::archive)).isEmpty());
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::sent))), QStringList{"sent-d1"});
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(100));
}

// Gmail and Graph (immutable) ids outlive an expired cursor: nothing the user
// did is lost, and what is listed again is refreshed in place.
TEST_P(SyncServicePass, AResetWhoseIdsStayValidKeepsEveryLocalCopyWithItsState)
{
    // Two stored messages with local state: one is listed again, the other is not. Both have to
    // survive, unlike in the resets above, because the result says that the ids stay valid.
    storeHeader(QStringLiteral("read"));
    await(store().setMessageFlags(kAccount, QStringLiteral("read"), MessageFlags{.isRead = true, .isStarred = true}));
    storeHeader(QStringLiteral("archived"));
    await(store().setFolder(kAccount, QStringLiteral("archived"), folders::archive));
    await(store().saveBody(kAccount, QStringLiteral("archived"), QStringLiteral("kept text")));
    serve(QStringLiteral("read"));
    serve(QStringLiteral("new"));
    m_mailbox.syncResult = SyncResult{.cursor = cursor(100),
                                       .newIds = {QStringLiteral("read"), QStringLiteral("new")},
                                       .reset = true,
                                       .idsStayValid = true};

    syncPass();

    EXPECT_EQ(idsOf(stored()), (QStringList{"new", "read"}));
    EXPECT_TRUE(storedMessage(QStringLiteral("read"))->isRead);
    EXPECT_TRUE(storedMessage(QStringLiteral("read"))->isStarred);
    // This one comes from the same serve() and is unread, so the flags on the message above can
    // only come from its stored copy.
    EXPECT_FALSE(storedMessage(QStringLiteral("new"))->isRead);
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::archive))), QStringList{"archived"});
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("archived"))),
              StoredBody{.plainText = QStringLiteral("kept text")});
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(100));
}

// A provider that has since renamed its messages (Graph's changeable ids
// replaced by immutable ones): the stored messages take their new ids before
// the listing is applied, so a message listed again is the same message,
// with everything the user did, and never a second copy.
TEST_P(SyncServicePass, StoredMessagesTakeTheProvidersNewIdsWithTheirStateBeforeTheListingIsApplied)
{
    storeHeader(QStringLiteral("old-read"));
    await(store().setMessageFlags(kAccount, QStringLiteral("old-read"), MessageFlags{.isRead = true, .isStarred = true}));
    // Listed before the rename was known: an unread second copy.
    storeHeader(QStringLiteral("new-read"));
    storeHeader(QStringLiteral("old-archived"));
    await(store().setFolder(kAccount, QStringLiteral("old-archived"), folders::archive));
    // Body, attachments and snooze time are all stored under the old id, so each of them has to
    // follow the message to its new one.
    await(store().saveBody(kAccount, QStringLiteral("old-archived"), QStringLiteral("kept text")));
    const QList<MailAttachment> files{{.id = QStringLiteral("a1"), .filename = QStringLiteral("plan.pdf")}};
    await(store().saveAttachments(kAccount, QStringLiteral("old-archived"), files));
    const QDateTime wake(QDate(2026, 4, 1), QTime(9, 0));
    await(store().setSnooze(kAccount, QStringLiteral("old-archived"), wake));
    // Has no entry in the provider's translation below. It must stay in the store under the id it
    // has.
    storeHeader(QStringLiteral("untranslated"));
    storeHeader(QStringLiteral("sent-1"));
    await(store().setFolder(kAccount, QStringLiteral("sent-1"), folders::sent));
    m_mailbox.newNames = {{QStringLiteral("old-read"), QStringLiteral("new-read")},
                           {QStringLiteral("old-archived"), QStringLiteral("new-archived")}};
    // The listing carries a new subject, so the checks can tell content from the server apart from
    // state kept locally.
    serve(QStringLiteral("new-read")).subject = QStringLiteral("Edited on the server");
    m_mailbox.syncResult
        = SyncResult{.cursor = cursor(5), .newIds = {QStringLiteral("new-read")}, .storedIdsRenamed = true};

    EXPECT_EQ(syncPass(), m_mailbox.newNames) << "the renamed messages are reported, so none reads as new mail";

    // The sent record exists only here: no server id to translate.
    ASSERT_EQ(m_mailbox.renameRequests.size(), 1);
    // Sorted because the order of the request does not matter. The request covers the archive as
    // well as the inbox, and includes new-read, which already has its new id.
    auto asked = m_mailbox.renameRequests.first();
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"new-read", "old-archived", "old-read", "untranslated"}));
    // Three inbox headers become two: old-read and the copy already stored as new-read are now one
    // message.
    EXPECT_EQ(idsOf(stored()), (QStringList{"new-read", "untranslated"}));
    const auto read = storedMessage(QStringLiteral("new-read"));
    // The flags of old-read win over those of the unread copy, while the subject comes from the
    // listing.
    EXPECT_TRUE(read->isRead);
    EXPECT_TRUE(read->isStarred);
    EXPECT_EQ(read->subject, QStringLiteral("Edited on the server"));
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::archive))), QStringList{"new-archived"});
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("new-archived"))),
              StoredBody{.plainText = QStringLiteral("kept text")});
    // The body has moved rather than been copied: nothing is left under the old id.
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("old-archived"))), std::nullopt);
    EXPECT_EQ(await(store().attachmentsFor(kAccount, QStringLiteral("new-archived"))), files);
    // Asks for the exact wake time, so a snooze counts as due at that moment and not only after
    // it.
    EXPECT_EQ(await(store().dueSnoozes(kAccount, wake)), QStringList{"new-archived"});
    // Searching for words from the body must find the message under its new id, so the search data
    // has to be renamed as well.
    EXPECT_EQ(idsOf(await(store().searchMessages(kAccount, QStringLiteral("kept text")))), QStringList{"new-archived"});
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(5));
}

// A server reports a message again whenever it changes, our own replayed
// "mark read" included: the content is refreshed, what the user did stays.
TEST_P(SyncServicePass, AReReportedMessageKeepsItsReadStateStarFolderAndScreening)
{
    storeHeader(QStringLiteral("m1"));
    await(store().setMessageFlags(kAccount, QStringLiteral("m1"), MessageFlags{.isRead = true, .isStarred = true}));
    await(store().setFolder(kAccount, QStringLiteral("m1"), folders::archive));
    // Saved after the message was accepted, and it matches both the old and the new sender.
    // Screening the message again would turn it to blocked; the stored decision has to stay.
    await(store().saveSenderRule(kAccount, SenderRule{.ruleType = RuleType::domain,
                                                      .normalizedValue = QStringLiteral("shop.example"),
                                                      .action = SenderAction::block}));
    serve(QStringLiteral("m1")).subject = QStringLiteral("Edited on the server");
    m_mailbox.syncResult = SyncResult{.cursor = cursor(2), .newIds = {QStringLiteral("m1")}};

    syncPass();

    // The message is still in the archive: being reported again does not bring it back to the
    // inbox.
    EXPECT_TRUE(stored().isEmpty());
    const auto archived = await(store().messagesIn(kAccount, folders::archive));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived.first().subject, QStringLiteral("Edited on the server"));
    EXPECT_EQ(archived.first().fromAddress, QStringLiteral("carl@shop.example"));
    EXPECT_TRUE(archived.first().isRead);
    EXPECT_TRUE(archived.first().isStarred);
    EXPECT_EQ(archived.first().screeningState, screening_states::accepted);
}

TEST_P(SyncServicePass, FailingFetchEndsPassWithoutRemovalsAndKeepsCursor)
{
    storeHeader(QStringLiteral("gone"));
    await(store().saveCursor(kAccount, folders::inbox, cursor(7)));
    const QStringList ids{"a", "b", "c", "d", "e"};
    for (const auto& id : ids) {
        serve(id);
    }
    // The third of five fetches fails, so there are messages before and after the failure, and one
    // removal still to be applied.
    m_mailbox.failingIds = {QStringLiteral("c")};
    m_mailbox.syncResult = SyncResult{.cursor = cursor(8), .newIds = ids, .deletedIds = {QStringLiteral("gone")}};

    EXPECT_THROW(syncPass(), OstrelException);

    EXPECT_EQ(m_mailbox.fetched, (QStringList{"a", "b", "c"}));
    // What was stored before the failure stays, and "gone" is still there because removals wait
    // until the fetches have succeeded. With the cursor still at 7, nothing is skipped by the next
    // pass.
    EXPECT_EQ(idsOf(stored()), (QStringList{"a", "b", "gone"}));
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(7));

    // The server is asked from the same position again and delivers the same ids.
    m_mailbox.failingIds.clear();
    // Emptied so that the list below holds the fetches of the second pass only.
    m_mailbox.fetched.clear();
    syncPass();

    EXPECT_EQ(m_mailbox.cursorsSeen.last(), cursor(7));
    EXPECT_EQ(m_mailbox.fetched, ids);
    // Messages a and b are fetched a second time without leaving a second copy, and the removal of
    // "gone" is now applied.
    EXPECT_EQ(idsOf(stored()), ids);
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(8));
}

TEST_P(SyncServicePass, AListedMessageTheServerNoLongerHasCountsAsDeletedAndThePassGoesOn)
{
    storeHeader(QStringLiteral("draft-1"));
    await(store().saveCursor(kAccount, folders::inbox, cursor(7)));
    serve(QStringLiteral("a"));
    serve(QStringLiteral("b"));
    // One of the two was stored by an earlier pass, the other never was. Both are listed but can
    // no longer be fetched.
    m_mailbox.goneIds = {QStringLiteral("draft-1"), QStringLiteral("draft-2")};
    m_mailbox.syncResult = SyncResult{.cursor = cursor(8),
                                       .newIds = {QStringLiteral("a"), QStringLiteral("draft-1"),
                                                  QStringLiteral("draft-2"), QStringLiteral("b")}};

    syncPass();

    // Fetching goes on to b after both missing messages. A message that is gone does not end the
    // pass, unlike a failing fetch.
    EXPECT_EQ(m_mailbox.fetched, (QStringList{"a", "draft-1", "draft-2", "b"}));
    EXPECT_EQ(idsOf(stored()), (QStringList{"a", "b"}));
    // The cursor moves on, so the missing messages do not hold back later passes.
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(8));
}

// A message past the decoding limits is kept with the reason as its text
// and the pass goes on to the next one and saves its cursor.
TEST_P(SyncServicePass, AMessageThatCannotBeReadIsKeptAndThePassGoesOn)
{
    serve(QStringLiteral("a"));
    serve(QStringLiteral("b"));
    // Listed between two readable messages, so the pass has to get past it to reach b. It is not
    // served, because the mailbox answers for it in its own way.
    m_mailbox.unreadableIds = {QStringLiteral("huge")};
    m_mailbox.syncResult = SyncResult{
        .cursor = cursor(3), .newIds = {QStringLiteral("a"), QStringLiteral("huge"), QStringLiteral("b")}};

    syncPass();

    EXPECT_EQ(idsOf(stored()), (QStringList{"a", "b", "huge"}));
    const auto huge = storedMessage(QStringLiteral("huge"));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->preview, testing::FakeMailbox::kUnreadableText);
    EXPECT_EQ(huge->fromAddress, u"");
    // There is no subject to show, so the field is absent, and the reason stands only in the
    // preview.
    EXPECT_EQ(huge->subject, std::nullopt);
    EXPECT_FALSE(huge->isRead);
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor(3));
}

// Our own archive or delete moves the message out of the server's inbox, and
// the inbox's changes report it removed: only a copy still in the local
// inbox goes.
TEST_P(SyncServicePass, AMessageThatLeftTheInboxIsRemovedOnlyWhereItIsStillInTheInbox)
{
    // Four headers start in the inbox and three are then moved away, so only inInbox is still
    // there when the pass runs.
    for (const auto* id : {"archived", "trashed", "snoozed", "inInbox"}) {
        storeHeader(QString::fromLatin1(id));
    }
    await(store().setFolder(kAccount, QStringLiteral("archived"), folders::archive));
    await(store().setFolder(kAccount, QStringLiteral("trashed"), folders::trash));
    await(store().setFolder(kAccount, QStringLiteral("snoozed"), folders::snoozed));
    // These ids are reported as having left the inbox, not as deleted, so a copy in another folder
    // must stay. The last id is unknown to the store and has to be ignored.
    m_mailbox.syncResult = SyncResult{
        .cursor = cursor(2),
        .leftInboxIds = {QStringLiteral("archived"), QStringLiteral("trashed"), QStringLiteral("snoozed"),
                         QStringLiteral("inInbox"), QStringLiteral("never-stored")}};

    syncPass();

    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::archive))), QStringList{"archived"});
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::trash))), QStringList{"trashed"});
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::snoozed))), QStringList{"snoozed"});
}

// The names become part of the test names, where GoogleTest allows only letters, digits and
// underscores and needs each name to be unique. A new kind of store has to keep to that.
INSTANTIATE_TEST_SUITE_P(Stores, SyncServicePass, ::testing::ValuesIn(testing::messageStoreKinds()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
