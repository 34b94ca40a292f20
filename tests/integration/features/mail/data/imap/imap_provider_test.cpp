// ImapSmtpProvider through the stored-settings factory, and connecting an
// account, against the test Dovecot.

#include "core/errors/google_auth_exception.h"
#include "core/errors/mail_server_exception.h"
#include "core/storage/secret_keys.h"
#include "features/accounts/data/imap_connector.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/accounts/data/stored_imap_session_factory.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/domain/sync_service.h"
#include "support/mail_servers.h"
#include "support/await.h"
#include "core/storage/in_memory_secret_vault.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::Dovecot;

// Runs the IMAP provider and the account connector against the test Dovecot and checks both their
// results and the commands the server received. The provider tests start from a wiped mailbox,
// with the account's settings in an in-memory vault from which the session factory reads them. A
// cursor of UIDVALIDITY and highest UID goes from one synchronize into the next. Taking the
// commands also clears them, so where a test takes them decides which steps the next check sees.
SyncCursorData cursorOf(quint32 uidValidity, qint64 highestUid)
{
    return SyncCursorData({{u"uidValidity"_qs, qint64(uidValidity)}, {u"highestUid"_qs, highestUid}});
}

// Both ends are included, as text because message ids are text: 7 and 9 give "7", "8", "9". A
// first above the last gives an empty list.
QStringList uidTexts(quint32 first, quint32 last)
{
    QStringList texts;
    for (auto uid = first; uid <= last; ++uid) {
        texts.append(QString::number(uid));
    }
    return texts;
}

class ImapProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto config = testing::testImapConfig(u"bench"_qs);
        await(vault->write(secret_keys::imapConfig(config.email), imapConfigToJson(config)));
        // The mailbox is emptied first, then the log is started and drained, so that a test's
        // first look at the commands shows its own.
        Dovecot::wipe(u"bench"_qs);
        Dovecot::startCommandLog(u"bench"_qs);
        Dovecot::takeCommands(u"bench"_qs, 0);
    }

    // The vault, factory and provider are built in this order, each from the one before. SetUp
    // fills the vault only afterwards, which works because the settings are read when a session is
    // needed.
    std::shared_ptr<InMemorySecretVault> vault = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<StoredImapSessionFactory> factory
        = std::make_shared<StoredImapSessionFactory>(vault, testing::mailEnv("OSTREL_TEST_CA"));
    ImapSmtpProvider provider{testing::testAddress(u"bench"_qs), factory};
};

TEST_F(ImapProviderTest, FirstSyncTakesTheFiftyUidsBelowUidNextThenFollowsNewMail)
{
    Dovecot::save(u"bench"_qs, testing::testMessage(u"old"_qs, u"<old@example.test>"_qs));
    const auto before = Dovecot::inboxStatus(u"bench"_qs);
    // Leave a gap so that UIDNEXT − 50 falls between the old message and the new ones.
    Dovecot::doveadm({u"mailbox"_qs, u"update"_qs, u"-u"_qs, testing::testAddress(u"bench"_qs), u"--min-next-uid"_qs,
                      QString::number(before.uidNext + 60), u"INBOX"_qs});
    // With the old message at UID 1, UIDNEXT was 2 and is now 62. The five new messages take 62 to
    // 66 and UIDNEXT becomes 67, so a first pass asks for 17 to 66 and leaves the old message out.
    for (int index = 0; index < 5; ++index) {
        Dovecot::save(u"bench"_qs, testing::testMessage(u"new"_qs, QStringLiteral("<new%1@example.test>").arg(index)));
    }
    const auto server = Dovecot::inboxStatus(u"bench"_qs);
    // Drops what was logged so far, so that the list below belongs to the first pass.
    Dovecot::takeCommands(u"bench"_qs, 0);

    const auto first = await(provider.synchronize(SyncCursorData()));

    EXPECT_FALSE(first.reset);
    EXPECT_EQ(first.newIds, uidTexts(server.uidNext - 5, server.uidNext - 1));
    // The cursor holds the highest UID seen, which is one below UIDNEXT: 66 in the numbers above.
    EXPECT_EQ(first.cursor, cursorOf(server.uidValidity, server.uidNext - 1));
    const auto commands = Dovecot::takeCommands(u"bench"_qs);
    EXPECT_TRUE(commands.contains(QStringLiteral("UID FETCH %1:%2 (UID)").arg(server.uidNext - 50).arg(server.uidNext - 1)))
        << commands.join(u" | ").toStdString();

    for (const auto& id : first.newIds) {
        EXPECT_EQ(await(provider.fetchMessage(id)).subject, u"new");
    }
    // Every fetch made a connection of its own, so there are as many to drain as there are ids.
    // The idle check compares the whole command list and would fail on leftovers.
    Dovecot::takeCommands(u"bench"_qs, int(first.newIds.size()));

    // Nothing new: no FETCH goes out and the cursor stays.
    const auto idle = await(provider.synchronize(first.cursor));
    // Fields that are not named keep their defaults, so this also demands no new ids and no reset.
    EXPECT_EQ(idle, SyncResult{.cursor = first.cursor});
    // The cursor already stands at UIDNEXT - 1, so the answer to SELECT is enough to tell that
    // nothing is new.
    EXPECT_EQ(Dovecot::takeCommands(u"bench"_qs), (QStringList{u"SELECT INBOX"_qs, u"LOGOUT"_qs}));

    Dovecot::save(u"bench"_qs, testing::testMessage(u"newer"_qs, u"<newer@example.test>"_qs));
    const auto next = await(provider.synchronize(idle.cursor));
    // The status was read before this message was saved, so its UIDNEXT is the UID the message
    // got: 67 in the numbers above, which also becomes the new cursor.
    EXPECT_EQ(next.newIds, QStringList{QString::number(server.uidNext)});
    EXPECT_EQ(next.cursor, cursorOf(server.uidValidity, server.uidNext));
}

TEST_F(ImapProviderTest, ANewUidValidityResetsAndTheNextPassStartsAtOne)
{
    Dovecot::save(u"bench"_qs, testing::testMessage(u"a"_qs, u"<a@example.test>"_qs));
    const auto synced = await(provider.synchronize(SyncCursorData()));
    // Any other value would do; adding to the current one makes sure that it differs.
    const auto validity = Dovecot::inboxStatus(u"bench"_qs).uidValidity + 1000;
    Dovecot::doveadm({u"mailbox"_qs, u"update"_qs, u"-u"_qs, testing::testAddress(u"bench"_qs), u"--uid-validity"_qs,
                      QString::number(validity), u"INBOX"_qs});
    // The first pass made one connection, and its commands are dropped here.
    Dovecot::takeCommands(u"bench"_qs, 1);

    const auto reset = await(provider.synchronize(synced.cursor));

    // The pass that notices the change brings no ids. It hands back the new validity with highest
    // UID 0, and the caller has to sync again from there.
    EXPECT_EQ(reset, (SyncResult{.cursor = cursorOf(validity, 0), .reset = true}));
    const auto next = await(provider.synchronize(reset.cursor));
    EXPECT_FALSE(next.newIds.isEmpty());
    const auto uidNext = Dovecot::inboxStatus(u"bench"_qs).uidNext;
    // Two connections, the reset and the pass after it. Highest UID 0 makes the range start at 0 +
    // 1, whereas an empty cursor would start it 50 below UIDNEXT.
    EXPECT_TRUE(Dovecot::takeCommands(u"bench"_qs, 2).contains(QStringLiteral("UID FETCH 1:%1 (UID)").arg(uidNext - 1)));
}

TEST_F(ImapProviderTest, OperationsChangeTheServerAndArchiveMeansTrash)
{
    Dovecot::save(u"bench"_qs, testing::testMessage(u"a"_qs, u"<a@example.test>"_qs));
    Dovecot::save(u"bench"_qs, testing::testMessage(u"b"_qs, u"<b@example.test>"_qs));
    // The ids come in UID order, so ids[0] is message a and ids[1] is message b. The checks below
    // find the messages by Message-ID and rely on this.
    const auto ids = await(provider.synchronize(SyncCursorData())).newIds;
    ASSERT_EQ(ids.size(), 2);

    await(provider.markRead(ids[0], true));
    await(provider.setStarred(ids[0], true));
    // Leaves b in the inbox, so the same id still fits the move after it.
    await(provider.move(ids[1], u"SENT"_qs));
    await(provider.move(ids[1], u"ARCHIVE"_qs));
    EXPECT_EQ(Dovecot::find(u"bench"_qs, u"<a@example.test>"_qs).flags, (QStringList{u"\\Flagged"_qs, u"\\Seen"_qs}));
    EXPECT_EQ(Dovecot::find(u"bench"_qs, u"<b@example.test>"_qs).mailbox, u"Trash");

    // The id is a UID of INBOX and does not name the message in Trash, as UIDs count per mailbox.
    // The Message-ID is passed along to find it there.
    await(provider.restoreToInbox(ids[1], u"ARCHIVE"_qs, u"<b@example.test>"_qs));
    await(provider.markSpam(ids[0]));
    EXPECT_EQ(Dovecot::find(u"bench"_qs, u"<b@example.test>"_qs).mailbox, u"INBOX");
    EXPECT_EQ(Dovecot::find(u"bench"_qs, u"<a@example.test>"_qs).mailbox, u"Junk");
    // One connection per operation: synchronize and the five that had work
    // ("SENT" opens none).
    EXPECT_EQ(Dovecot::takeCommands(u"bench"_qs, 6).count(u"LOGOUT"_qs), 6);
}

// A message of 200,000 empty parts would take hundreds of megabytes to
// decode: it is kept as not read, and the pass goes on and saves its cursor.
TEST_F(ImapProviderTest, AMessagePastTheDecodingLimitsIsKeptAsUnreadableByASyncPass)
{
    QByteArray parts = "From: Parts <parts@example.test>\r\nSubject: parts\r\nMessage-ID: <parts@example.test>\r\n"
                       "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    // Each part is 10 bytes: the boundary line, an empty header and a one-letter body. The message
    // is thus only about 2 MB on the wire, but has twenty times the 10000 parts allowed.
    parts += QByteArray("--b\r\n\r\nx\r\n").repeated(200000) + "--b--\r\n";
    // A readable message on each side of the large one shows that the pass neither stops at it nor
    // loses what follows.
    Dovecot::save(u"bench"_qs, testing::testMessage(u"before"_qs, u"<before@example.test>"_qs));
    Dovecot::save(u"bench"_qs, parts);
    Dovecot::save(u"bench"_qs, testing::testMessage(u"after"_qs, u"<after@example.test>"_qs));
    const auto account = testing::testAddress(u"bench"_qs);
    InMemoryMessageStore store;
    await(store.registerAccount(account, provider_types::imapSmtp));
    const ScreeningEngine engine;

    // The temporary service lives until the end of the full expression, and so until await has
    // returned.
    await(SyncService(store, provider, engine).syncAccount(account));

    QStringList previews;
    for (const auto& message : await(store.messagesFor(account, 10))) {
        // The dash marks a message stored without a subject. The unreadable one has it although
        // its header names a subject, and its preview carries the reason.
        previews.append(message.subject.value_or(u"-"_qs) + u": "_qs + message.preview.value_or(QString()).trimmed());
    }
    // Sorted so that the check does not depend on the order in which the store returns messages;
    // the dash sorts before the letters.
    previews.sort();
    EXPECT_EQ(previews, (QStringList{u"-: This message was not read: it has more than 10000 parts."_qs,
                                     u"after: Body of after"_qs, u"before: Body of before"_qs}));
    const auto server = Dovecot::inboxStatus(u"bench"_qs);
    // The cursor has moved past the unreadable message as well, so the next pass does not ask for
    // it again.
    EXPECT_EQ(await(store.cursorFor(account, folders::inbox)), cursorOf(server.uidValidity, server.uidNext - 1));
}

TEST_F(ImapProviderTest, AccountsWithoutStoredSettingsMustReconnect)
{
    // Uses the same factory, but the vault holds nothing under this address.
    ImapSmtpProvider stranger(u"stranger@example.test"_qs, factory);
    try {
        await(stranger.synchronize(SyncCursorData()));
        // Reached only if nothing was thrown. An exception of another type passes the handler and
        // fails the test too.
        FAIL() << "synced without settings";
    } catch (const GoogleAuthException& error) {
        EXPECT_EQ(error.message(), u"No stored IMAP settings for stranger@example.test. Reconnect the account.");
    }
}

TEST(ImapConnectorTest, StoresTheSettingsUnderTheAddressOnceTheInboxOpens)
{
    std::shared_ptr<InMemorySecretVault> vault = std::make_shared<InMemorySecretVault>();
    ImapConnector connector(vault, testing::mailEnv("OSTREL_TEST_CA"));
    auto config = testing::testImapConfig(u"ann"_qs);
    // The login name and the address differ.
    config.email = u"ann.alias@example.test"_qs;

    const auto account = await(connector.connectImap(config));

    EXPECT_EQ(account, (ConnectedAccount{u"ann.alias@example.test"_qs, u"imap_smtp"_qs}));
    // The key is spelled out here instead of being built by secret_keys, so a change of its
    // format, which would orphan stored settings, shows up.
    EXPECT_EQ(await(vault->read(u"imap_config_ann.alias@example.test"_qs)), imapConfigToJson(config));
    // The login name is ann, and nothing may be stored under the address that belongs to it.
    EXPECT_EQ(await(vault->read(u"imap_config_ann@example.test"_qs)), std::nullopt);
}

// Separate ctest run: Dovecot slows every later login from an address that
// failed one.
TEST(ImapWrongPassword, ConnectingStoresNothingAndRaisesTheLoginError)
{
    std::shared_ptr<InMemorySecretVault> vault = std::make_shared<InMemorySecretVault>();
    ImapConnector connector(vault, testing::mailEnv("OSTREL_TEST_CA"));
    auto config = testing::testImapConfig(u"ann"_qs);
    config.password = u"wrong"_qs;

    try {
        await(connector.connectImap(config));
        FAIL() << "logged in with a wrong password";
    } catch (const MailServerException& error) {
        // The step, libetpan's code in words, and the server's answer.
        EXPECT_EQ(error.text(), u"IMAP LOGIN failed on 127.0.0.1 (login refused): Authentication failed.");
    }
    // The settings are written only after a successful login, so a refused one leaves no password
    // behind.
    EXPECT_EQ(await(vault->read(secret_keys::imapConfig(config.email))), std::nullopt);
}

} // namespace
} // namespace ostrel
