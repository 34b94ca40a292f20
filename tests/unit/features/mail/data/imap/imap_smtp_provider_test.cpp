/*
 * Drives ImapSmtpProvider against a fake session factory and checks which session calls each
 * operation causes. A test sets up the shared script (inbox state, existing UIDs, a failing call),
 * awaits the provider, then reads back the calls and session counts the fake recorded in it. The
 * sync tests follow the cursor, a UIDVALIDITY with the highest UID seen, from one pass to the
 * next. The others cover the remaining operations, the input that must not open a session, and
 * closing after a failure.
 */
#include "support/fake_imap_session.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::ImapScript;

class ImapSmtpProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<ImapScript> script = std::make_shared<ImapScript>();
    // Its initializer reads `script`, so it has to stay declared after it. Both then share one
    // script, and a test can change it between calls.
    ImapSmtpProvider provider{u"ann@example.test"_qs, std::make_shared<testing::FakeImapSessionFactory>(script)};

    SyncCursorData cursor(qint64 uidValidity, qint64 highestUid)
    {
        return SyncCursorData({{u"uidValidity"_qs, uidValidity}, {u"highestUid"_qs, highestUid}});
    }
};

TEST_F(ImapSmtpProviderTest, FirstSyncCoversTheNewestFiftyUidsBelowUidNext)
{
    script->inbox = {.uidValidity = 7, .uidNext = 30};
    script->existingUids = {3, 4, 17, 28};

    const auto result = await(provider.synchronize(SyncCursorData()));

    // The range is half-open: 30 is UIDNEXT, which no message has yet. Fifty below it would be
    // negative, so the start is held at 1.
    EXPECT_EQ(script->calls, (QStringList{u"createSession ann@example.test"_qs, u"selectInbox"_qs,
                                          u"uidsInRange 1 30"_qs, u"close"_qs}));
    // The cursor takes 28, the highest UID found, not 29, the highest the range allowed.
    EXPECT_EQ(result, (SyncResult{.cursor = cursor(7, 28), .newIds = {u"3"_qs, u"4"_qs, u"17"_qs, u"28"_qs}}));
    // Key order is part of the stored form.
    EXPECT_EQ(result.cursor.values().front().first, u"uidValidity");

    script->calls.clear();
    // 501 - 50 = 451, so the range holds UIDs 451 to 500, exactly fifty.
    script->inbox.uidNext = 501;
    await(provider.synchronize(SyncCursorData()));
    EXPECT_TRUE(script->calls.contains(u"uidsInRange 451 501"_qs));
}

TEST_F(ImapSmtpProviderTest, LaterSyncsContinueAfterTheHighestUidSeen)
{
    script->inbox = {.uidValidity = 7, .uidNext = 900};
    script->existingUids = {12, 13, 899};

    const auto result = await(provider.synchronize(cursor(7, 12)));

    // Starts one past the cursor's 12, so UID 12 is not reported again although it still exists.
    // The fifty-message window does not apply here: 13 to 899 is far wider.
    EXPECT_TRUE(script->calls.contains(u"uidsInRange 13 900"_qs));
    EXPECT_EQ(result.newIds, (QStringList{u"13"_qs, u"899"_qs}));
    EXPECT_EQ(result.cursor, cursor(7, 899));
    EXPECT_FALSE(result.reset);
}

TEST_F(ImapSmtpProviderTest, NoNewMailKeepsTheCursor)
{
    script->inbox = {.uidValidity = 7, .uidNext = 30};
    script->existingUids = {29};

    const auto result = await(provider.synchronize(cursor(7, 29)));

    EXPECT_EQ(result, SyncResult{.cursor = cursor(7, 29)});
    // 29 + 1 equals UIDNEXT, which makes the range empty; the cursor must stay at 29 rather than
    // fall back to 0.
    EXPECT_TRUE(script->calls.contains(u"uidsInRange 30 30"_qs));
}

TEST_F(ImapSmtpProviderTest, ANewUidValidityResetsTheMailbox)
{
    script->inbox = {.uidValidity = 8, .uidNext = 30};
    script->existingUids = {1, 2};

    const auto result = await(provider.synchronize(cursor(7, 29)));

    // UIDs from the old validity mean nothing under the new one, so 29 is dropped for 0 and the
    // pass reports no ids itself.
    EXPECT_EQ(result, (SyncResult{.cursor = cursor(8, 0), .reset = true}));
    // Joined into one string because contains() on the list would match whole entries only, not
    // this prefix.
    EXPECT_FALSE(script->calls.join(u'|').contains(u"uidsInRange"));

    script->calls.clear();
    // The pass after the reset is the one that lists the mailbox, from UID 1 on.
    const auto next = await(provider.synchronize(result.cursor));
    EXPECT_TRUE(script->calls.contains(u"uidsInRange 1 30"_qs));
    EXPECT_EQ(next.newIds, (QStringList{u"1"_qs, u"2"_qs}));
}

TEST_F(ImapSmtpProviderTest, MapsEachOperationToItsSessionWorkAndClosesTheSession)
{
    DraftMessage draft{.to = {u"bob@example.test"_qs}, .plainText = u"Hi"_qs};
    // The session is asked for the number 42, while the message keeps the id as the caller wrote
    // it.
    EXPECT_EQ(await(provider.fetchMessage(u"0042"_qs)).remoteId, u"0042");
    EXPECT_EQ(await(provider.downloadAttachment(u"42"_qs, u"1.2"_qs)), "content");
    await(provider.setStarred(u"42"_qs, true));
    await(provider.markRead(u"42"_qs, false));
    await(provider.deleteMessage(u"42"_qs));
    await(provider.move(u"43"_qs, u"ARCHIVE"_qs));
    await(provider.move(u"44"_qs, u"TRASH"_qs));
    await(provider.markSpam(u"45"_qs));
    // The session is given the Message-ID and not 46, since a UID holds only within one mailbox.
    await(provider.restoreToInbox(u"46"_qs, u"ARCHIVE"_qs, u"<id@example.test>"_qs));
    await(provider.restoreToInbox(u"47"_qs, u"TRASH"_qs, u"<other@example.test>"_qs));
    await(provider.send(draft));

    QStringList work;
    // Opening and closing are left out here and checked by the two counts below: eleven
    // operations, each with a session of its own.
    for (const auto& call : script->calls) {
        if (!call.startsWith(u"createSession") && call != u"close") {
            work.append(call);
        }
    }
    EXPECT_EQ(work, (QStringList{u"fetchMessage 42"_qs, u"downloadAttachment 42 1.2"_qs, u"setFlagged 42 1"_qs,
                                 u"setSeen 42 0"_qs, u"moveToTrash 42"_qs, u"moveToArchive 43"_qs,
                                 u"moveToTrash 44"_qs, u"moveToJunk 45"_qs,
                                 u"restoreFromArchive <id@example.test>"_qs,
                                 u"restoreFromTrash <other@example.test>"_qs,
                                 u"sendMessage ann@example.test to bob@example.test"_qs}));
    EXPECT_EQ(script->sessionsMade, 11);
    EXPECT_EQ(script->sessionsClosed, 11);
}

TEST_F(ImapSmtpProviderTest, DoesNothingWhereThereIsNothingToDo)
{
    await(provider.move(u"42"_qs, u"SENT"_qs));
    await(provider.move(u"42"_qs, u"Projects"_qs));
    // Without a Message-ID there is nothing to find the message by, so no session is opened.
    await(provider.restoreToInbox(u"42"_qs, u"TRASH"_qs, std::nullopt));
    await(provider.restoreToInbox(u"42"_qs, u"TRASH"_qs, QString()));

    EXPECT_EQ(script->sessionsMade, 0);
}

TEST_F(ImapSmtpProviderTest, RefusesRemoteIdsThatAreNoUidsBeforeConnecting)
{
    // Signs and blanks are refused even where a lenient number parser would read 5. IMAP UIDs are
    // nonzero 32-bit numbers, so 0 and 4294967296 (2^32) fall just outside.
    for (const auto& id : {u"abc"_qs, u""_qs, u"-1"_qs, u"+5"_qs, u" 5"_qs, u"0"_qs, u"4294967296"_qs}) {
        EXPECT_THROW(await(provider.markRead(id, true)), MailServerException) << id.toStdString();
        EXPECT_THROW(await(provider.fetchMessage(id)), MailServerException) << id.toStdString();
    }
    EXPECT_EQ(script->sessionsMade, 0);
    // The largest valid UID. It does open a session, so it has to follow the count above.
    EXPECT_NO_THROW(await(provider.markRead(u"4294967295"_qs, true)));
}

TEST_F(ImapSmtpProviderTest, ClosesTheSessionAndRaisesTheFailureUnchanged)
{
    // One failure strikes in the operation's own step, the other while the mailbox is being
    // selected.
    for (const auto& failing : {u"setSeen"_qs, u"selectInbox"_qs}) {
        script->failing = failing;
        try {
            if (failing == u"setSeen") {
                await(provider.markRead(u"42"_qs, true));
            } else {
                await(provider.synchronize(SyncCursorData()));
            }
            FAIL() << "no failure for " << failing.toStdString();
        } catch (const MailServerException& error) {
            EXPECT_EQ(error.text(), testing::kFailure);
        }
        EXPECT_EQ(script->calls.last(), u"close");
        // The script is not cleared between rounds, so the totals are compared with each other
        // rather than with 1.
        EXPECT_EQ(script->sessionsClosed, script->sessionsMade);
    }
}

} // namespace
} // namespace ostrel
