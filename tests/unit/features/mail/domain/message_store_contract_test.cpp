// The contract every MessageStore keeps, run against each implementation.
// Where the stores differ on purpose, the cases live in their own suites.

#include "features/mail/domain/draft_delivery_statuses.h"
#include "support/await.h"
#include "support/message_store_kinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.com");
// SetUp registers kAccount alone. A test that stores something under kOther registers it first.
const QString kOther = QStringLiteral("bob@example.org");

// Whole hours, so that the comparisons of headers and snoozes do not depend on whether a store
// keeps milliseconds.
QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// The id is worked into subject, preview and message id, so a store that mixed up two headers
// would be noticed. Every subject contains the word Subject, which the search tests use to match
// all headers at once. Passing nullopt for sentAt gives an undated message, while leaving it out
// gives 1 March.
StoredMessage header(const QString& remoteId, std::optional<QDateTime> sentAt = at(1),
                     const QString& state = screening_states::accepted)
{
    return StoredMessage{.accountId = kAccount,
                         .remoteId = remoteId,
                         .fromAddress = QStringLiteral("carl@example.net"),
                         .fromDisplay = QStringLiteral("Carl Mayer"),
                         .subject = QStringLiteral("Subject ") + remoteId,
                         .preview = QStringLiteral("Preview of ") + remoteId,
                         .sentAt = sentAt,
                         .rfcMessageId = QStringLiteral("<%1@example.net>").arg(remoteId),
                         .screeningState = state};
}

// The order is kept, so comparing the ids also checks how a list was sorted.
QStringList idsOf(const QList<StoredMessage>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.remoteId);
    }
    return ids;
}

// Each test runs once per kind of store, on a harness of its own, so nothing carries over from one
// test to the next. Tests reach the implementation through the MessageStore interface alone.
class MessageStoreContract : public ::testing::TestWithParam<testing::MessageStoreKind> {
protected:
    // The account is registered before each test body, because a store may need it to exist before
    // anything can be saved under it.
    void SetUp() override
    {
        m_harness = GetParam().make();
        await(store().registerAccount(kAccount, provider_types::imapSmtp));
    }

    // The harness owns the store. The reference is valid from SetUp until the fixture is
    // destroyed.
    MessageStore& store() { return m_harness->store(); }

    // Each write is awaited before the next starts, so headers are stored in list order.
    void storeAll(const QList<StoredMessage>& messages)
    {
        for (const auto& message : messages) {
            await(store().upsertMessage(message));
        }
    }

private:
    std::unique_ptr<testing::MessageStoreHarness> m_harness;
};

TEST_P(MessageStoreContract, AccountsKeepRegistrationOrderAndTheirPlaceWhenReregistered)
{
    // The last one sorts first alphabetically: the order is registration order.
    const auto early = QStringLiteral("aaron@example.net");
    await(store().registerAccount(kOther, provider_types::gmail));
    await(store().registerAccount(early, provider_types::gmail));
    // This changes the provider from imapSmtp to microsoft, but must not move the account from
    // first place to last.
    await(store().registerAccount(kAccount, provider_types::microsoft));

    EXPECT_EQ(await(store().accountIds()), QStringList({kAccount, kOther, early}));
    EXPECT_EQ(await(store().providerTypeOf(kAccount)), provider_types::microsoft);
    EXPECT_EQ(await(store().providerTypeOf(QStringLiteral("nobody@example.com"))), std::nullopt);
}

TEST_P(MessageStoreContract, HeaderWithoutFolderIsInTheInbox)
{
    storeAll({header(QStringLiteral("1"))});

    EXPECT_EQ(await(store().messagesFor(kAccount, 50)), QList<StoredMessage>{header(QStringLiteral("1"))});
    // No folder was ever set, so the inbox has to be the fallback for the lookup by folder as well
    // as for messagesFor.
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::inbox))), QStringList{QStringLiteral("1")});
}

TEST_P(MessageStoreContract, FlagsOfAnUnknownMessageCreateNothing)
{
    await(store().setMessageFlags(kAccount, QStringLiteral("1"), {.isRead = true, .isStarred = true}));
    EXPECT_TRUE(await(store().messagesFor(kAccount, 50)).isEmpty());

    // The earlier flags must not have been kept for later: the header has to appear with its own
    // values, not as read and starred.
    storeAll({header(QStringLiteral("1"))});
    EXPECT_EQ(await(store().messagesFor(kAccount, 50)), QList<StoredMessage>{header(QStringLiteral("1"))});
}

TEST_P(MessageStoreContract, SettingOneFlagKeepsEveryOtherField)
{
    auto message = header(QStringLiteral("1"));
    storeAll({message});

    // A flag left out of the argument means no change, not false. The next call omits isRead, and
    // the message must still be read afterwards.
    await(store().setMessageFlags(kAccount, QStringLiteral("1"), {.isRead = true}));
    message.isRead = true;
    EXPECT_EQ(await(store().messagesFor(kAccount, 50)), QList<StoredMessage>{message});

    await(store().setMessageFlags(kAccount, QStringLiteral("1"),
                                  {.isStarred = true, .screeningState = screening_states::blocked}));
    message.isStarred = true;
    message.screeningState = screening_states::blocked;
    // The message is now blocked and still listed: messagesFor does not filter by screening state.
    EXPECT_EQ(await(store().messagesFor(kAccount, 50)), QList<StoredMessage>{message});
}

TEST_P(MessageStoreContract, InboxListIsNewestFirstWithUndatedLastAndLimited)
{
    QList<StoredMessage> messages;
    // The messages lie one minute apart, so a higher number is newer: 119 is dated 01:59. They are
    // stored oldest first, the reverse of the order expected back.
    for (int i = 0; i < 120; ++i) {
        messages.append(header(QString::number(i), QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i * 60)));
    }
    messages.append(header(QStringLiteral("undated"), std::nullopt));
    storeAll(messages);

    // A limit of zero means no messages, not no limit.
    EXPECT_TRUE(await(store().messagesFor(kAccount, 0)).isEmpty());
    const auto newest = idsOf(await(store().messagesFor(kAccount, 50)));
    ASSERT_EQ(newest.size(), 50);
    EXPECT_EQ(newest.first(), QStringLiteral("119"));
    // 50 messages counted down from 119 end at 70.
    EXPECT_EQ(newest.last(), QStringLiteral("70"));
    // 500 exceeds the 121 stored messages, so the list reaches its end, where the undated one
    // belongs.
    EXPECT_EQ(idsOf(await(store().messagesFor(kAccount, 500))).last(), QStringLiteral("undated"));
}

TEST_P(MessageStoreContract, FoldersStarsAndThreadsHaveTheirOwnLists)
{
    // Puts a message into the one thread of this test. Its three messages differ in date and
    // folder: t1 will be in sent, and t0 has no date.
    auto threaded = [](const QString& id, std::optional<QDateTime> sentAt) {
        auto message = header(id, sentAt);
        message.threadId = QStringLiteral("thread-1");
        return message;
    };
    storeAll({header(QStringLiteral("a"), at(1)), header(QStringLiteral("b"), at(3)), header(QStringLiteral("c"), at(2)),
              threaded(QStringLiteral("t1"), at(5)), threaded(QStringLiteral("t0"), std::nullopt),
              threaded(QStringLiteral("t2"), at(4))});
    await(store().setFolder(kAccount, QStringLiteral("a"), folders::archive));
    await(store().setFolder(kAccount, QStringLiteral("b"), folders::archive));
    await(store().setFolder(kAccount, QStringLiteral("t1"), folders::sent));
    await(store().setMessageFlags(kAccount, QStringLiteral("a"), {.isStarred = true}));
    await(store().setMessageFlags(kAccount, QStringLiteral("c"), {.isStarred = true}));

    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::archive))), QStringList({"b", "a"}));
    // a, b and t1 have left the inbox. The rest is ordered by day 4, day 2 and no date.
    EXPECT_EQ(idsOf(await(store().messagesFor(kAccount, 50))), QStringList({"t2", "c", "t0"}));
    // Stars cut across folders: a is archived and listed all the same, after c because it is a day
    // older.
    EXPECT_EQ(idsOf(await(store().starredMessages(kAccount))), QStringList({"c", "a"}));
    // A thread reads the other way round, oldest first, and here the undated message leads. It
    // also gathers messages from every folder, as t1 from sent shows.
    EXPECT_EQ(idsOf(await(store().messagesInThread(kAccount, QStringLiteral("thread-1")))),
              QStringList({"t0", "t2", "t1"}));
}

// Each header has the word in one place: display name, subject, body or preview. The pending and
// blocked ones are there to be left out, though their dates would put them on top.
TEST_P(MessageStoreContract, SearchFindsAcceptedMailInAnyFolderIgnoringCase)
{
    auto fromDana = header(QStringLiteral("from"), at(1));
    fromDana.fromDisplay = QStringLiteral("Dana Quartz");
    auto archived = header(QStringLiteral("archived"), at(2));
    archived.subject = QStringLiteral("QUARTZ report");
    auto inBody = header(QStringLiteral("body"), at(3));
    auto pending = header(QStringLiteral("pending"), at(4), screening_states::pending);
    pending.subject = QStringLiteral("quartz");
    auto blocked = header(QStringLiteral("blocked"), at(5), screening_states::blocked);
    blocked.preview = QStringLiteral("quartz");
    storeAll({fromDana, archived, inBody, pending, blocked, header(QStringLiteral("unrelated"), at(6))});
    await(store().setFolder(kAccount, QStringLiteral("archived"), folders::archive));
    await(store().saveBody(kAccount, QStringLiteral("body"), QStringLiteral("the quartz clock")));

    // The blanks around the query are cut before matching, and the hits come newest first: day 3,
    // day 2, day 1.
    EXPECT_EQ(idsOf(await(store().searchMessages(kAccount, QStringLiteral("  Quartz ")))),
              QStringList({"body", "archived", "from"}));
    // A blank query finds nothing. After trimming it is empty, and an empty text would otherwise
    // match every message.
    EXPECT_TRUE(await(store().searchMessages(kAccount, QStringLiteral("   "))).isEmpty());
    EXPECT_TRUE(await(store().searchMessages(kOther, QStringLiteral("quartz"))).isEmpty());
}

TEST_P(MessageStoreContract, SearchIgnoresTheCaseOfEveryLetter)
{
    // The Greek words are the hard ones: a capital sigma lowers to a different letter at the end
    // of a word than inside it, so lowering letter by letter is not enough. The German and Russian
    // words rule out a comparison that ignores case for ASCII alone.
    struct Case {
        const char* stored;
        const char* query;
    };
    // Queries of one and two letters as well as longer ones.
    const std::vector<Case> cases{
        {"Ärger im Büro", "ärger"}, {"ärgerlich", "ÄRGER"},      {"Иван Петров", "иван"}, {"Письмо от ивана", "ИВАН"},
        {"ΟΔΟΣ", "οδος"},           {"Σίσυφος", "ΣΊΣΥΦΟΣ"}, {"Ö", "ö"},              {"Юг", "юГ"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index serves as the id and as the hour, which ties each case to its message in the
        // second loop.
        auto message = header(QString::number(i), at(1, int(i)));
        message.subject = QString::fromUtf8(cases[i].stored);
        storeAll({message});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].query);
        const auto found = idsOf(await(store().searchMessages(kAccount, QString::fromUtf8(cases[i].query))));
        // Containment is enough, since a query can match more than its own case: the first one
        // finds messages 0 and 1, both with the same stem.
        EXPECT_TRUE(found.contains(QString::number(i))) << found.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_P(MessageStoreContract, SearchFollowsChangedAndRemovedTexts)
{
    const auto search = [&](const char* query) {
        return idsOf(await(store().searchMessages(kAccount, QString::fromUtf8(query))));
    };
    // One message passes through each way its text can change: stored again, body saved,
    // refreshed, removed, and its account cleared. After a change the old word must be gone as
    // well as the new one found, which catches a search index that is only ever added to.
    auto message = header(QStringLiteral("1"));
    message.subject = QStringLiteral("alpha report");
    storeAll({message});
    message.subject = QStringLiteral("omega report");
    storeAll({message});
    EXPECT_TRUE(search("alpha").isEmpty());
    EXPECT_EQ(search("omega"), QStringList{QStringLiteral("1")});

    await(store().saveBody(kAccount, QStringLiteral("1"), QStringLiteral("zebra crossing")));
    EXPECT_EQ(search("zebra"), QStringList{QStringLiteral("1")});
    await(store().saveBody(kAccount, QStringLiteral("1"), QStringLiteral("giraffe")));
    EXPECT_TRUE(search("zebra").isEmpty());
    EXPECT_EQ(search("giraffe"), QStringList{QStringLiteral("1")});

    message.subject = QStringLiteral("delta report");
    // refreshMessage is a separate write path from upsertMessage and has to keep the search up to
    // date on its own.
    EXPECT_TRUE(await(store().refreshMessage(message)));
    EXPECT_TRUE(search("omega").isEmpty());
    EXPECT_EQ(search("delta"), QStringList{QStringLiteral("1")});

    await(store().removeMessage(kAccount, QStringLiteral("1")));
    EXPECT_TRUE(search("delta").isEmpty());
    // Message 2 has the word Subject in its subject, so the search at the end would find it if
    // clearing the account left its text searchable.
    storeAll({header(QStringLiteral("2"))});
    await(store().clearAccount(kAccount));
    EXPECT_TRUE(search("subject").isEmpty());
}

TEST_P(MessageStoreContract, SearchReturnsAtMostFiftyNewest)
{
    QList<StoredMessage> messages;
    for (int i = 0; i < 60; ++i) {
        messages.append(header(QString::number(i), at(1).addSecs(i)));
    }
    storeAll(messages);

    const auto found = idsOf(await(store().searchMessages(kAccount, QStringLiteral("subject"))));
    // All 60 messages match, but the search takes no limit from the caller and stops at 50 by
    // itself. The newest, 59, comes first, so it is the oldest ten that fall away.
    ASSERT_EQ(found.size(), 50);
    EXPECT_EQ(found.first(), QStringLiteral("59"));
}

TEST_P(MessageStoreContract, BodiesAndAttachmentsRoundTrip)
{
    storeAll({header(QStringLiteral("1"))});
    // A header without a saved body gives no value at all, which differs from a stored body with
    // empty parts.
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("1"))), std::nullopt);
    EXPECT_TRUE(await(store().attachmentsFor(kAccount, QStringLiteral("1"))).isEmpty());

    await(store().saveBody(kAccount, QStringLiteral("1"), QStringLiteral("plain"), QStringLiteral("<p>html</p>")));
    // The second save replaces the whole body: the plain text must be gone, not left over from the
    // first save beside the new HTML.
    await(store().saveBody(kAccount, QStringLiteral("1"), std::nullopt, QStringLiteral("<p>new</p>")));
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("1"))),
              (StoredBody{std::nullopt, QStringLiteral("<p>new</p>")}));

    // The first id has a slash, a plus and equals signs and must come back unaltered. The second
    // attachment has no media type and a size of 0, and neither may turn into something else.
    const QList<MailAttachment> attachments{
        {QStringLiteral("ANGjdJ/x+y=="), QStringLiteral("report.pdf"), QStringLiteral("application/pdf"), 2048},
        {QStringLiteral("1.2"), QStringLiteral("attachment"), std::nullopt, 0},
    };
    await(store().saveAttachments(kAccount, QStringLiteral("1"), attachments));
    EXPECT_EQ(await(store().attachmentsFor(kAccount, QStringLiteral("1"))), attachments);

    // Saving a shorter list drops report.pdf: the new list takes the place of the old one and is
    // not merged into it.
    await(store().saveAttachments(kAccount, QStringLiteral("1"), {attachments.last()}));
    EXPECT_EQ(await(store().attachmentsFor(kAccount, QStringLiteral("1"))), QList{attachments.last()});
}

TEST_P(MessageStoreContract, CursorRoundTripsWithItsKeyOrder)
{
    // A folder that was never synced has no cursor, which is not the same as having an empty one.
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), std::nullopt);

    const SyncCursorData cursor({{QStringLiteral("uidValidity"), qint64(1700000000)},
                                 {QStringLiteral("highestUid"), qint64(42)},
                                 {QStringLiteral("note"), std::monostate{}}});
    await(store().saveCursor(kAccount, folders::inbox, cursor));
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor);

    // The two cursors share no key, so any merging of old and new members would show in the
    // comparison.
    const SyncCursorData next({{QStringLiteral("historyId"), QStringLiteral("981")}});
    await(store().saveCursor(kAccount, folders::inbox, next));
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), next);
}

TEST_P(MessageStoreContract, SnoozesAreDueAtTheirTimeInTheOrderFirstRecorded)
{
    await(store().setSnooze(kAccount, QStringLiteral("late"), at(9)));
    await(store().setSnooze(kAccount, QStringLiteral("b"), at(5)));
    await(store().setSnooze(kAccount, QStringLiteral("a"), at(2)));
    // Moves b from day 5 to day 3. It keeps its second place in the record, between late and a.
    await(store().setSnooze(kAccount, QStringLiteral("b"), at(3)));

    // Both b and a are due by day 5. Sorting by due time would put a (day 2) before b (day 3), but
    // the order of first recording puts b first.
    EXPECT_EQ(await(store().dueSnoozes(kAccount, at(5))), QStringList({"b", "a"}));

    await(store().clearSnooze(kAccount, QStringLiteral("b")));
    // Clearing an id that was never snoozed must be a harmless no-op.
    await(store().clearSnooze(kAccount, QStringLiteral("never-snoozed")));
    EXPECT_EQ(await(store().dueSnoozes(kAccount, at(10))), QStringList({"late", "a"}));
}

// Filled so that a lost field is noticed in the round trip, with lists of one and of two entries
// and a line break in the body. sendAfter carries 250 milliseconds, which every store has to keep
// for drafts. Its date, 1 March, makes the draft due in the claiming test.
LocalDraft fullDraft()
{
    return LocalDraft{.id = QStringLiteral("draft-1"),
                      .accountId = kAccount,
                      .to = {QStringLiteral("dana@example.com")},
                      .cc = {QStringLiteral("eve@example.com"), QStringLiteral("fay@example.com")},
                      .bcc = {QStringLiteral("gus@example.com")},
                      .subject = QStringLiteral("Re: Plans"),
                      .body = QStringLiteral("See you\nthere"),
                      .status = draft_statuses::outbox,
                      .kind = DraftKind::replyAll,
                      .inReplyTo = QStringLiteral("remote-7"),
                      .threadRemoteId = QStringLiteral("thread-7"),
                      .rfcInReplyTo = QStringLiteral("<7@example.com>"),
                      .rfcReferences = {QStringLiteral("<6@example.com>"), QStringLiteral("<7@example.com>")},
                      .includeSignature = false,
                      .attachmentPaths = {QStringLiteral("/home/ann/plan.pdf")},
                      .forwardOf = QStringLiteral("remote-3"),
                      .sendAfter = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250)),
                      .updatedAt = at(2)};
}

TEST_P(MessageStoreContract, DraftsRoundTripAndListByStatusLatestFirst)
{
    const auto outbox = fullDraft();
    // Without an explicit status these count as plain drafts, which the listing by status below
    // relies on.
    const LocalDraft older{.id = QStringLiteral("draft-0"), .accountId = kAccount, .updatedAt = at(1)};
    const LocalDraft newest{.id = QStringLiteral("draft-2"), .accountId = kAccount, .updatedAt = at(3)};
    const LocalDraft elsewhere{.id = QStringLiteral("draft-9"), .accountId = kOther, .updatedAt = at(4)};
    await(store().registerAccount(kOther, provider_types::gmail));
    // The drafts are not saved in the order expected back, so the list has to be sorted by
    // updatedAt: day 3, 2, 1. The one from day 4 belongs to the other account and must not appear.
    for (const auto& draft : {older, outbox, newest, elsewhere}) {
        await(store().saveDraft(draft));
    }

    EXPECT_EQ(await(store().draftsFor(kAccount)), QList<LocalDraft>({newest, outbox, older}));
    EXPECT_EQ(await(store().draftsFor(kAccount, draft_statuses::outbox)), QList<LocalDraft>{outbox});

    // The id stays draft-1, so saving overwrites the stored draft. It moves from the outbox to the
    // drafts, and its new time, day 5, puts it first.
    const auto sent = outbox.withStatus(draft_statuses::draft, at(5), std::optional<QDateTime>());
    await(store().saveDraft(sent));
    EXPECT_EQ(await(store().draftsFor(kAccount, draft_statuses::draft)), QList<LocalDraft>({sent, newest, older}));

    await(store().deleteDraft(kAccount, QStringLiteral("draft-1")));
    await(store().deleteDraft(kAccount, QStringLiteral("missing")));
    EXPECT_EQ(await(store().draftsFor(kAccount)), QList<LocalDraft>({newest, older}));
}

// A claim succeeds if the draft belongs to the account, has the outbox status, has no sendAfter
// still ahead, and has no sent copy on record. Each of the other drafts breaks just one of these
// conditions, so a refusal points to the check that made it.
TEST_P(MessageStoreContract, OnlyADueQueuedDraftThatNeverWentOutIsClaimedAndOnlyOnce)
{
    const auto due = fullDraft();
    const LocalDraft later{.id = QStringLiteral("later"), .accountId = kAccount, .status = draft_statuses::outbox,
                           .sendAfter = at(9), .updatedAt = at(1)};
    const LocalDraft wentOut{.id = QStringLiteral("out"), .accountId = kAccount, .status = draft_statuses::outbox,
                             .updatedAt = at(1)};
    const LocalDraft notQueued{.id = QStringLiteral("plain"), .accountId = kAccount, .updatedAt = at(1)};
    for (const auto& draft : {due, later, wentOut, notQueued}) {
        await(store().saveDraft(draft));
    }
    // The sent copy is found through an id derived from the draft id. It marks the draft as
    // already gone out even though its status still says outbox.
    await(store().upsertMessage(StoredMessage{.accountId = kAccount, .remoteId = sentCopyRemoteId(wentOut.id)}));

    const auto claimed = await(store().claimForSending(kAccount, due.id, at(5)));
    ASSERT_TRUE(claimed);
    // What the claim returns is the stored draft after the change: status sending, updatedAt set
    // to the time of the claim, the rest untouched.
    EXPECT_EQ(*claimed, due.withStatus(draft_statuses::sending, at(5)));
    EXPECT_EQ(await(store().draftsFor(kAccount, draft_statuses::sending)), QList<LocalDraft>{*claimed});
    // The first claim moved the draft from outbox to sending, so the second no longer finds it
    // queued. This is what keeps two senders from mailing the same draft.
    EXPECT_FALSE(await(store().claimForSending(kAccount, due.id, at(5)))) << "claimed twice";
    for (const auto& draft : {later, wentOut, notQueued}) {
        EXPECT_FALSE(await(store().claimForSending(kAccount, draft.id, at(5)))) << draft.id.toStdString();
    }
    // The time is day 10, past the sendAfter of day 9, so the account is the one thing left that
    // can cause the refusal.
    EXPECT_FALSE(await(store().claimForSending(kOther, later.id, at(10)))) << "another account's id";
    // Same id and time under the right account: this works, which also shows that the refused
    // claims left the draft as it was.
    EXPECT_TRUE(await(store().claimForSending(kAccount, later.id, at(10))));
}

TEST_P(MessageStoreContract, ConditionalDraftWritesLeaveATakenBackOrSentDraftAlone)
{
    const LocalDraft queued{.id = QStringLiteral("d"), .accountId = kAccount, .status = draft_statuses::outbox,
                            .updatedAt = at(1)};
    await(store().saveDraft(queued));

    // An attempt's outcome replaces only the copy it claimed.
    EXPECT_FALSE(await(store().replaceDraft(queued.withStatus(draft_statuses::notSent, at(2)), draft_statuses::sending)));
    // The claim turns the stored status into sending, the status that replaceDraft asks for.
    // Before it the same call was refused, because the draft was still in the outbox.
    ASSERT_TRUE(await(store().claimForSending(kAccount, queued.id, at(2))));
    auto refused = queued.withStatus(draft_statuses::notSent, at(3));
    // The reason for the failure has to be stored with the draft, as the whole draft is compared
    // below.
    refused.failure = QStringLiteral("550 no such user");
    EXPECT_TRUE(await(store().replaceDraft(refused, draft_statuses::sending)));
    EXPECT_EQ(await(store().draftsFor(kAccount)), QList<LocalDraft>{refused});

    // The compose window's save: not while it is being sent, never once it went out.
    await(store().saveDraft(queued));
    ASSERT_TRUE(await(store().claimForSending(kAccount, queued.id, at(4))));
    // The draft is in the middle of being sent, so an edit must not overwrite it and put it back
    // among the drafts.
    EXPECT_FALSE(await(store().saveDraftUnlessSent(queued.withStatus(draft_statuses::draft, at(5)))));
    await(store().upsertMessage(StoredMessage{.accountId = kAccount, .remoteId = sentCopyRemoteId(queued.id)}));
    // With the draft deleted, its sent copy is the only trace left. The save below must still be
    // refused, or a message that went out would come back as a draft.
    await(store().deleteDraft(kAccount, queued.id));
    EXPECT_FALSE(await(store().saveDraftUnlessSent(queued)));
    EXPECT_TRUE(await(store().draftsFor(kAccount)).isEmpty());

    // No stored draft and no sent copy: this id is simply new, and the save goes through. A
    // missing draft alone is therefore no ground for refusal.
    const LocalDraft fresh{.id = QStringLiteral("new"), .accountId = kAccount, .updatedAt = at(6)};
    EXPECT_TRUE(await(store().saveDraftUnlessSent(fresh)));
    EXPECT_EQ(await(store().draftsFor(kAccount)), QList<LocalDraft>{fresh});
}

TEST_P(MessageStoreContract, BlankSignatureRemovesIt)
{
    EXPECT_EQ(await(store().signatureOf(kAccount)), std::nullopt);
    // White space is only looked at to decide whether the signature is blank. Otherwise the text
    // is stored as given, with its leading blanks and its newline.
    await(store().setSignature(kAccount, QStringLiteral("  <b>Ann</b>\n")));
    EXPECT_EQ(await(store().signatureOf(kAccount)), QStringLiteral("  <b>Ann</b>\n"));
    await(store().setSignature(kAccount, QStringLiteral(" \n\t")));
    EXPECT_EQ(await(store().signatureOf(kAccount)), std::nullopt);
    // Set again first, so that the call with no value has something to remove.
    await(store().setSignature(kAccount, QStringLiteral("Ann")));
    await(store().setSignature(kAccount, std::nullopt));
    EXPECT_EQ(await(store().signatureOf(kAccount)), std::nullopt);
}

TEST_P(MessageStoreContract, ClearAccountRemovesOnlyHeadersFromTheServer)
{
    const SenderRule rule{RuleType::domain, QStringLiteral("example.net"), SenderAction::accept, 0};
    const SyncCursorData cursor({{QStringLiteral("historyId"), QStringLiteral("5")}});
    // One header for each of three places: 1 stays in the inbox, 2 goes to the archive and sent-1
    // to the sent folder. Only the first two may disappear.
    storeAll({header(QStringLiteral("1")), header(QStringLiteral("2")), header(QStringLiteral("sent-1"))});
    await(store().setFolder(kAccount, QStringLiteral("2"), folders::archive));
    await(store().setFolder(kAccount, QStringLiteral("sent-1"), folders::sent));
    await(store().saveBody(kAccount, QStringLiteral("sent-1"), QStringLiteral("What I sent")));
    await(store().saveSenderRule(kAccount, rule));
    await(store().saveCursor(kAccount, folders::inbox, cursor));
    await(store().setSignature(kAccount, QStringLiteral("Ann")));
    await(store().saveDraft(fullDraft()));

    await(store().clearAccount(kAccount));

    EXPECT_TRUE(await(store().messagesFor(kAccount, 50)).isEmpty());
    EXPECT_TRUE(await(store().messagesIn(kAccount, folders::archive)).isEmpty());
    // A sent message recorded here is listed by no server: it stays, whole.
    EXPECT_EQ(idsOf(await(store().messagesIn(kAccount, folders::sent))), QStringList{QStringLiteral("sent-1")});
    EXPECT_EQ(await(store().bodyFor(kAccount, QStringLiteral("sent-1"))),
              StoredBody{.plainText = QStringLiteral("What I sent")});
    // Both the subject and the body of sent-1 contain the word, yet it is one message and one hit.
    // Its text must have stayed searchable after the clearing.
    EXPECT_EQ(await(store().searchMessages(kAccount, QStringLiteral("sent"))).size(), 1);
    EXPECT_EQ(await(store().senderRules(kAccount)), QList{rule});
    // The cursor outlives the headers it was saved with. A caller that wants to fetch everything
    // anew cannot count on clearAccount to reset it.
    EXPECT_EQ(await(store().cursorFor(kAccount, folders::inbox)), cursor);
    EXPECT_EQ(await(store().signatureOf(kAccount)), QStringLiteral("Ann"));
    EXPECT_EQ(await(store().draftsFor(kAccount)).size(), 1);
}

TEST_P(MessageStoreContract, RefreshingAStoredHeaderReplacesItsContentAndKeepsWhatTheUserDid)
{
    storeAll({header(QStringLiteral("1"), at(1), screening_states::pending)});
    await(store().setMessageFlags(kAccount, QStringLiteral("1"), MessageFlags{.isRead = true, .isStarred = true}));
    await(store().setFolder(kAccount, QStringLiteral("1"), folders::archive));
    // Differs from the stored header in date, screening state, subject and preview, so each of
    // these shows which side won.
    auto fresh = header(QStringLiteral("1"), at(2), screening_states::blocked);
    fresh.subject = QStringLiteral("Edited subject");
    fresh.preview = QStringLiteral("Edited text");

    EXPECT_TRUE(await(store().refreshMessage(fresh)));

    // Date and texts come from the fresh header, while the flags and the pending state come from
    // the stored one. The fresh blocked state is ignored.
    auto expected = fresh;
    expected.isRead = true;
    expected.isStarred = true;
    expected.screeningState = screening_states::pending;
    EXPECT_EQ(await(store().messagesIn(kAccount, folders::archive)), QList{expected});
    // The folder is kept too: a refresh must not bring an archived message back into the inbox.
    EXPECT_TRUE(await(store().messagesFor(kAccount, 50)).isEmpty());
}

TEST_P(MessageStoreContract, RefreshingAnUnknownHeaderStoresNothing)
{
    // Unlike upsertMessage, a refresh never inserts. The false result is how the caller learns
    // that there was nothing to update.
    EXPECT_FALSE(await(store().refreshMessage(header(QStringLiteral("1")))));
    EXPECT_TRUE(await(store().messagesFor(kAccount, 50)).isEmpty());
}

TEST_P(MessageStoreContract, RemoveMessageDropsOnlyThatHeader)
{
    storeAll({header(QStringLiteral("1")), header(QStringLiteral("2"))});
    await(store().removeMessage(kAccount, QStringLiteral("1")));
    // Removing an id that is not stored must neither fail nor touch message 2.
    await(store().removeMessage(kAccount, QStringLiteral("missing")));
    EXPECT_EQ(idsOf(await(store().messagesFor(kAccount, 50))), QStringList{QStringLiteral("2")});
}

TEST_P(MessageStoreContract, DeletingARuleRemovesItAndNoKnownCorrespondentsAppear)
{
    const SenderRule byAddress{RuleType::address, QStringLiteral("carl@example.net"), SenderAction::block, 0};
    // The 5 differs from the 0 of the other rule and must survive the round trip, as whole rules
    // are compared.
    const SenderRule byDomain{RuleType::domain, QStringLiteral("example.org"), SenderAction::accept, 5};
    await(store().saveSenderRule(kAccount, byAddress));
    await(store().saveSenderRule(kAccount, byDomain));
    EXPECT_EQ(await(store().senderRules(kAccount)), QList<SenderRule>({byAddress, byDomain}));

    await(store().deleteSenderRule(kAccount, byAddress));
    EXPECT_EQ(await(store().senderRules(kAccount)), QList{byDomain});
    // No message was stored in this test, and rules by themselves must not count as
    // correspondence, not even the accepting one that is left.
    EXPECT_TRUE(await(store().knownCorrespondents(kAccount)).isEmpty());
}

// The name of each kind becomes part of the test name, so it has to be unique and consist of
// characters that GoogleTest allows there. A store added to messageStoreKinds is put through the
// whole contract without a change here.
INSTANTIATE_TEST_SUITE_P(Stores, MessageStoreContract, ::testing::ValuesIn(testing::messageStoreKinds()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
