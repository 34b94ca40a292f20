// LibetpanImapSession against the test Dovecot: what each operation does on
// the server, checked from the server side (doveadm, the raw command log).

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/unreadable_message.h"
#include "support/mail_servers.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::Dovecot;
using testing::ServerMessage;

// Drives one LibetpanImapSession operation at a time against a Dovecot account and judges the
// result by what the server reports afterwards. Most tests empty the account, save messages with
// known Message-IDs, look up their UIDs, run the operation on a fresh session that is closed
// again, and then read mailboxes, flags or the command log through the Dovecot helpers. Mailboxes
// outlive a single test, so a test that counts messages has to wipe first. The two parameterized
// suites repeat the same steps for accounts whose folders are laid out differently.
class ImapSessionTest : public ::testing::Test {
protected:
    // Keeps the order in which Dovecot::messages lists them, which the callers that use an index
    // rely on. An unknown mailbox gives an empty list.
    static QList<ServerMessage> inMailbox(const QString& user, const QString& mailbox)
    {
        QList<ServerMessage> found;
        for (const auto& message : Dovecot::messages(user)) {
            if (message.mailbox == mailbox) {
                found.append(message);
            }
        }
        return found;
    }

    // The first match wins, so Message-IDs have to be unique within a test. Without a match the
    // test is marked as failed but goes on with 0, which IMAP never assigns as a UID.
    static quint32 uidOf(const QString& user, const QString& messageId)
    {
        for (const auto& message : inMailbox(user, u"INBOX"_qs)) {
            if (message.messageId == messageId) {
                return message.uid;
            }
        }
        // ADD_FAILURE instead of FAIL, because FAIL returns without a value and does not compile
        // in a function returning a number.
        ADD_FAILURE() << messageId.toStdString() << " is not in the INBOX of " << user.toStdString();
        return 0;
    }

    std::unique_ptr<LibetpanImapSession> sessionFor(const QString& user)
    {
        return std::make_unique<LibetpanImapSession>(testing::testImapConfig(user), testing::testConnectionSettings());
    }

    // Runs one operation on a fresh session and closes it, as the provider does.
    template <typename Work>
    void onSession(const QString& user, Work work)
    {
        auto session = sessionFor(user);
        // A failing ASSERT inside the work returns from that lambda alone, so the close below
        // still runs.
        work(*session);
        // Awaited, so that checks written after onSession see the server once the session has
        // ended.
        await(session->close());
    }
};

TEST_F(ImapSessionTest, SelectsTheInboxAndListsTheUidsOfARange)
{
    Dovecot::wipe(u"ann"_qs);
    for (int index = 0; index < 3; ++index) {
        Dovecot::save(u"ann"_qs, testing::testMessage(u"range"_qs, QStringLiteral("<range%1@example.test>").arg(index)));
    }
    // Read before the session opens, to have a value that does not come from the code under test.
    // Nothing may arrive in between, or uidNext would differ.
    const auto server = Dovecot::inboxStatus(u"ann"_qs);
    const auto uids = inMailbox(u"ann"_qs, u"INBOX"_qs);
    // ASSERT, because the lambda below indexes the second and third entries.
    ASSERT_EQ(uids.size(), 3);

    onSession(u"ann"_qs, [&](ImapSession& session) {
        EXPECT_EQ(await(session.selectInbox()), server);
        // uidNext is the UID the next message will get. With UIDs 7, 8 and 9 and uidNext 10, the
        // range from 8 to 10 gives 8 and 9, and the range from 10 to 10 gives nothing.
        EXPECT_EQ(await(session.uidsInRange(uids[1].uid, server.uidNext)), (QList<quint32>{uids[1].uid, uids[2].uid}));
        EXPECT_EQ(await(session.uidsInRange(server.uidNext, server.uidNext)), QList<quint32>{});
    });
}

TEST_F(ImapSessionTest, FetchesWholeMessagesWithoutMarkingThemSeen)
{
    Dovecot::wipe(u"ann"_qs);
    // One message covers several parsing steps: an address in mixed case, a subject as an encoded
    // word (=C3=BC is ü, =C3=9F is ß), a text part and a base64 attachment whose declared size is
    // that of the decoded data, 4 bytes.
    Dovecot::save(u"ann"_qs, QByteArrayLiteral("From: Carol <Carol@Example.test>\r\nTo: ann@example.test\r\n"
                                               "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\nMessage-ID: <att@example.test>\r\n"
                                               "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                                               "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
                                               "--b\r\nContent-Type: application/pdf\r\n"
                                               "Content-Disposition: attachment; filename=a.pdf; size=4\r\n"
                                               "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--b--\r\n"));
    const auto uid = uidOf(u"ann"_qs, u"<att@example.test>"_qs);

    onSession(u"ann"_qs, [&](ImapSession& session) {
        const auto message = await(session.fetchMessage(uid));
        EXPECT_EQ(message.remoteId, QString::number(uid));
        EXPECT_EQ(message.fromAddress, u"carol@example.test");
        EXPECT_EQ(message.subject, QString::fromUtf8("Grüße"));
        // In MIME the line break before a boundary belongs to the boundary, so the text ends
        // without one.
        EXPECT_EQ(message.plainText, u"See attached.");
        ASSERT_EQ(message.attachments.size(), 1);
        // The id is the IMAP part number: the text is part 1 of the multipart, the PDF part 2. It
        // is what downloadAttachment takes to find the part again.
        EXPECT_EQ(message.attachments[0],
                  (MailAttachment{.id = u"2"_qs, .filename = u"a.pdf"_qs, .mimeType = u"application/pdf"_qs, .sizeBytes = 4}));
        EXPECT_EQ(await(session.downloadAttachment(uid, u"2"_qs)), "%PDF");
        // Caught by hand rather than with EXPECT_THROW, since the text has to name the part that
        // was asked for.
        try {
            await(session.downloadAttachment(uid, u"9"_qs));
            ADD_FAILURE() << "a missing part was found";
        } catch (const MailServerException& error) {
            EXPECT_EQ(error.text(), u"Attachment part 9 was not found.");
        }
        // The wiped INBOX holds a single message, so no message has a UID 100 higher.
        EXPECT_THROW(await(session.fetchMessage(uid + 100)), MailServerException);
    });
    // Checked after both the message fetch and the attachment download, so neither of them may set
    // the flag.
    EXPECT_TRUE(inMailbox(u"ann"_qs, u"INBOX"_qs).value(0).flags.isEmpty()) << "BODY.PEEK[] must leave \\Seen alone";
}

// A message of some megabytes is read whole within the default read limit
// and within one a little above its size, and given up, saying why, within
// one below it.
TEST_F(ImapSessionTest, ReadsALargeMessageWithinTheReadLimitOnly)
{
    constexpr qint64 megabyte = qint64(1024) * 1024;
    Dovecot::wipe(u"ann"_qs);
    // The repeated line is 45 bytes with its line end, so the body has 45 * 70000 = 3,150,000
    // bytes. That lies between the limits of 2 megabytes (2,097,152) and 4 megabytes (4,194,304)
    // below; a change to the text or the count has to keep it there.
    Dovecot::save(u"ann"_qs, "From: bob@example.test\r\nSubject: large\r\nMessage-ID: <large@example.test>\r\n\r\n"
                                 + QByteArray("A line of a long message, one of very many.\r\n").repeated(70000));
    const auto uid = uidOf(u"ann"_qs, u"<large@example.test>"_qs);

    struct Row {
        qint64 readLimit;
        // The subject when the message was read, otherwise the text of the error, so that one
        // column serves both results.
        QString outcome;
    };
    const std::vector<Row> rows{
        {MailConnectionSettings::kDefaultImapReadLimit, u"large"_qs},
        {4 * megabyte, u"large"_qs},
        // Past what the connection may read, the message is kept as unreadable.
        {2 * megabyte, u"This message was not read: the server sent more of it than a connection may read."_qs},
    };
    for (const auto& row : rows) {
        auto settings = testing::testConnectionSettings();
        settings.imapReadLimit = row.readLimit;
        // A new session for each row, because the limit counts what one connection reads.
        LibetpanImapSession session(testing::testImapConfig(u"ann"_qs), settings);
        QString outcome;
        try {
            outcome = await(session.fetchMessage(uid)).subject.value_or(QString());
        } catch (const UnreadableMessage& unreadable) {
            outcome = unreadable.text();
        }
        await(session.close());
        EXPECT_EQ(outcome, row.outcome) << "read limit " << row.readLimit;
    }
}

TEST_F(ImapSessionTest, SetsAndClearsSeenAndFlagged)
{
    Dovecot::wipe(u"ann"_qs);
    Dovecot::save(u"ann"_qs, testing::testMessage(u"flags"_qs, u"<flags@example.test>"_qs));
    const auto uid = uidOf(u"ann"_qs, u"<flags@example.test>"_qs);

    // Two changes in a row on one session: the second must add its flag and not replace the first.
    onSession(u"ann"_qs, [&](ImapSession& session) {
        await(session.setSeen(uid, true));
        await(session.setFlagged(uid, true));
    });
    // The lists are compared in order, with \Flagged before \Seen.
    EXPECT_EQ(inMailbox(u"ann"_qs, u"INBOX"_qs).value(0).flags, (QStringList{u"\\Flagged"_qs, u"\\Seen"_qs}));

    onSession(u"ann"_qs, [&](ImapSession& session) { await(session.setSeen(uid, false)); });
    // Clearing one flag must leave the other, so the session has to remove the single flag and not
    // rewrite the whole set.
    EXPECT_EQ(inMailbox(u"ann"_qs, u"INBOX"_qs).value(0).flags, QStringList{u"\\Flagged"_qs});
    onSession(u"ann"_qs, [&](ImapSession& session) { await(session.setFlagged(uid, false)); });
    EXPECT_TRUE(inMailbox(u"ann"_qs, u"INBOX"_qs).value(0).flags.isEmpty());
}

// Where delete, spam and restore put a message, for users with and without
// special-use folders and with every folder under the "INBOX/" prefix.
struct FolderLayout {
    // Also becomes the name of the test case, so it has to be unique within the suite and made of
    // letters, digits and underscores.
    const char* user;
    const char* trash; // "" when the user has no \Trash: deleting expunges
    const char* spamGoesTo; // "" when spam ends up expunged as well
};

// WithParamInterface adds GetParam() without a second ::testing::Test base. TestWithParam would
// bring one, as ImapSessionTest already has it.
class ImapFolderLayoutTest : public ImapSessionTest, public ::testing::WithParamInterface<FolderLayout> {};

// Deletes one message and marks another as spam, leaving a third as a control, then restores both
// from the trash. The empty strings in the table double as expected values: the lookup of an
// expunged message must yield an empty mailbox name.
TEST_P(ImapFolderLayoutTest, DeletesMarksSpamAndRestores)
{
    const auto user = QString::fromLatin1(GetParam().user);
    const auto trash = QString::fromLatin1(GetParam().trash);
    const auto spamGoesTo = QString::fromLatin1(GetParam().spamGoesTo);
    Dovecot::wipe(user);
    Dovecot::save(user, testing::testMessage(u"deleted"_qs, u"<deleted@example.test>"_qs));
    // This Message-ID contains a double quote and a backslash, the two characters that need
    // escaping in an IMAP quoted string.
    Dovecot::save(user, testing::testMessage(u"spam"_qs, u"<spam\"\\@example.test>"_qs));
    Dovecot::save(user, testing::testMessage(u"kept"_qs, u"<kept@example.test>"_qs));

    onSession(user, [&](ImapSession& session) { await(session.moveToTrash(uidOf(user, u"<deleted@example.test>"_qs))); });
    onSession(user, [&](ImapSession& session) { await(session.moveToJunk(uidOf(user, u"<spam\"\\@example.test>"_qs))); });

    // Asks the server anew on each call, so the same lambda serves the checks before and after the
    // restore.
    const auto mailboxOf = [&](const QString& messageId) { return Dovecot::find(user, messageId).mailbox; };
    EXPECT_EQ(mailboxOf(u"<deleted@example.test>"_qs), trash);
    EXPECT_EQ(mailboxOf(u"<spam\"\\@example.test>"_qs), spamGoesTo);
    EXPECT_EQ(mailboxOf(u"<kept@example.test>"_qs), u"INBOX");

    // Logging starts after the two moves, so that the searches looked for below are those of the
    // restores.
    Dovecot::startCommandLog(user);
    Dovecot::takeCommands(user, 0);
    onSession(user, [&](ImapSession& session) {
        // Restoring goes by Message-ID because a message gets a new UID in the mailbox it is moved
        // to. Both calls share one session, so the second starts from the state the first left.
        // For ann the spam lies in Junk, so its search of the trash finds nothing and must still
        // end without an exception.
        await(session.restoreFromTrash(u"<deleted@example.test>"_qs));
        await(session.restoreFromTrash(u"<spam\"\\@example.test>"_qs));
    });
    const auto commands = Dovecot::takeCommands(user);
    if (!trash.isEmpty()) {
        EXPECT_EQ(mailboxOf(u"<deleted@example.test>"_qs), u"INBOX");
        // The Message-ID goes into the search as a quoted string with \ and " escaped.
        EXPECT_TRUE(commands.contains(u"UID SEARCH HEADER Message-ID \"<spam\\\"\\\\@example.test>\""_qs))
            << commands.join(u" | ").toStdString();
    } else {
        EXPECT_FALSE(commands.join(u' ').contains(u"SEARCH")) << "no trash, nothing to search";
    }
    // True for the nojunk row, where spam falls back to the trash and restoreFromTrash can bring
    // it back. The second condition would keep out a row in which both names are empty.
    if (spamGoesTo == trash && !trash.isEmpty()) {
        EXPECT_EQ(mailboxOf(u"<spam\"\\@example.test>"_qs), u"INBOX");
    }
}

// The rows are: both folders present, no trash, no junk folder so that spam goes to the trash, and
// both folders below INBOX.
INSTANTIATE_TEST_SUITE_P(Users, ImapFolderLayoutTest,
                         ::testing::Values(FolderLayout{"ann", "Trash", "Junk"}, FolderLayout{"notrash", "", "Junk"},
                                           FolderLayout{"nojunk", "Trash", "Trash"},
                                           FolderLayout{"prefixed", "INBOX/Trash", "INBOX/Junk"}),
                         [](const auto& info) { return std::string(info.param.user); });

struct ArchiveLayout {
    const char* user;
    // Where an archived message goes on the server.
    const char* archivedTo;
};

class ImapArchiveTest : public ImapSessionTest, public ::testing::WithParamInterface<ArchiveLayout> {};

// Archives a message and restores it. Unlike moveToTrash, which expunges for a user without a
// trash, archiving without a target has to leave the message in the INBOX.
TEST_P(ImapArchiveTest, ArchivingNeverDeletesAndRestoreFindsTheMessage)
{
    const auto user = QString::fromLatin1(GetParam().user);
    Dovecot::wipe(user);
    Dovecot::save(user, testing::testMessage(u"kept"_qs, u"<archived@example.test>"_qs));

    onSession(user, [&](ImapSession& session) { await(session.moveToArchive(uidOf(user, u"<archived@example.test>"_qs))); });
    EXPECT_EQ(Dovecot::find(user, u"<archived@example.test>"_qs).mailbox, QString::fromLatin1(GetParam().archivedTo));

    // For bare the message never left the INBOX, so the restore has nothing to move and must not
    // fail.
    onSession(user, [&](ImapSession& session) { await(session.restoreFromArchive(u"<archived@example.test>"_qs)); });
    EXPECT_EQ(Dovecot::find(user, u"<archived@example.test>"_qs).mailbox, u"INBOX");
    // Counts over the whole account, so a copy left behind by either move would show.
    EXPECT_EQ(Dovecot::messages(user).size(), 1);
}

// From archiver to bare the target falls back: Archive, then Trash, then staying in the INBOX.
INSTANTIATE_TEST_SUITE_P(Users, ImapArchiveTest,
                         ::testing::Values(ArchiveLayout{"archiver", "Archive"}, ArchiveLayout{"ann", "Trash"},
                                           ArchiveLayout{"bare", "INBOX"}),
                         [](const auto& info) { return std::string(info.param.user); });

// A plain EXPUNGE removes whatever is marked \Deleted in the mailbox, including messages marked by
// other clients. UID EXPUNGE is limited to the given UIDs, which is why the command itself is
// checked as well as the result.
TEST_F(ImapSessionTest, WithoutATrashExpungesOnlyTheDeletedMessage)
{
    Dovecot::wipe(u"notrash"_qs);
    Dovecot::save(u"notrash"_qs, testing::testMessage(u"mine"_qs, u"<mine@example.test>"_qs));
    Dovecot::save(u"notrash"_qs, testing::testMessage(u"theirs"_qs, u"<theirs@example.test>"_qs));
    // Another client marked this one for deletion but has not expunged yet.
    Dovecot::doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, testing::testAddress(u"notrash"_qs), u"\\Deleted"_qs,
                      u"mailbox"_qs, u"INBOX"_qs, u"header"_qs, u"message-id"_qs, u"<theirs@example.test>"_qs});
    Dovecot::startCommandLog(u"notrash"_qs);
    Dovecot::takeCommands(u"notrash"_qs, 0);

    // Looked up beforehand, because the expected command below needs the UID after the message is
    // gone.
    const auto uid = uidOf(u"notrash"_qs, u"<mine@example.test>"_qs);
    onSession(u"notrash"_qs, [&](ImapSession& session) { await(session.moveToTrash(uid)); });

    const auto left = Dovecot::messages(u"notrash"_qs);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].messageId, u"<theirs@example.test>");
    // The other client's mark has to survive too: clearing it to protect the message would undo
    // that client's deletion.
    EXPECT_EQ(left[0].flags, QStringList{u"\\Deleted"_qs});
    const auto commands = Dovecot::takeCommands(u"notrash"_qs);
    EXPECT_TRUE(commands.contains(QStringLiteral("UID EXPUNGE %1").arg(uid))) << commands.join(u" | ").toStdString();
    EXPECT_TRUE(commands.contains(u"LIST \"\" \"*\""_qs)) << "the whole hierarchy is searched before giving up: "
                                                      << commands.join(u" | ").toStdString();
}

TEST_F(ImapSessionTest, ConnectsByHostNameToo)
{
    auto config = testing::testImapConfig(u"ann"_qs);
    // The certificate check now goes by this name instead of the address, so the test server's
    // certificate has to cover both.
    config.imapHost = u"localhost"_qs;
    LibetpanImapSession session(config, testing::testConnectionSettings());

    // Needs no wipe, as both sides describe the same INBOX, whatever it holds.
    EXPECT_EQ(await(session.selectInbox()), Dovecot::inboxStatus(u"ann"_qs));
    await(session.close());
}

} // namespace
} // namespace ostrel
