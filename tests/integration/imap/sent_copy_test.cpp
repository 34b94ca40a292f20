// The copy of a sent message in the sender's Sent mailbox on the test
// Dovecot: where it goes for each folder layout, that it is what went out
// (as the SMTP recorder received it, plus the Bcc line), \Seen, and that a
// Sent mailbox that has the message already gets no second one.

#include "core/async/finish_then_close.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "mail_servers.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::Dovecot;

std::unique_ptr<ImapSession> sessionFor(const QString& user)
{
    return std::make_unique<LibetpanImapSession>(testing::testImapConfig(user), testing::testConnectionSettings());
}

// Each on a session of its own, closed afterwards, as the provider does.
SentMessage send(const QString& user, const DraftMessage& draft)
{
    auto session = sessionFor(user);
    auto work = session->sendMessage(draft, testing::testAddress(user));
    return await(finishThenClose(std::move(session), std::move(work)));
}

void file(const QString& user, const SentCopy& copy)
{
    auto session = sessionFor(user);
    auto work = session->fileSentCopy(copy);
    await(finishThenClose(std::move(session), std::move(work)));
}

QList<testing::ServerMessage> withMessageId(const QString& user, const QString& messageId)
{
    QList<testing::ServerMessage> found;
    for (const auto& message : Dovecot::messages(user)) {
        if (message.messageId == messageId) {
            found.append(message);
        }
    }
    return found;
}

struct SentLayout {
    const char* user;
    // A mailbox the user has before the copy is filed; "" for none beyond
    // the configured ones.
    const char* existing;
    // Made by an earlier run of this test, and so removed first.
    const char* createdBefore;
    const char* filedIn;
};

class SentCopyLayout : public ::testing::TestWithParam<SentLayout> {
protected:
    void SetUp() override { testing::clearRecordedMessages(); }
};

TEST_P(SentCopyLayout, FilesWhatWentOutOnceAndSeen)
{
    const auto user = QString::fromLatin1(GetParam().user);
    Dovecot::wipe(user);
    Dovecot::removeMailbox(user, QString::fromLatin1(GetParam().createdBefore));
    if (*GetParam().existing != '\0' && !Dovecot::mailboxes(user).contains(QString::fromLatin1(GetParam().existing))) {
        Dovecot::createMailbox(user, QString::fromLatin1(GetParam().existing));
    }
    const DraftMessage draft{.to = {u"bob@example.test"_qs},
                             .cc = {u"carol@example.test"_qs},
                             .bcc = {u"hidden@example.test"_qs},
                             .subject = QString::fromUtf8("Grüße aus dem Büro"),
                             .plainText = u"See attached.\n.\n..dots stay"_qs,
                             .attachments = {{u"notes.bin"_qs, QByteArray("\x00\x01\x02", 3)}}};

    const auto sent = send(user, draft);
    ASSERT_TRUE(sent.copy);
    file(user, *sent.copy);
    // Filed again, as after an answer that was lost: still one copy.
    file(user, *sent.copy);

    const auto copies = withMessageId(user, *sent.rfcMessageId);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].mailbox, QString::fromLatin1(GetParam().filedIn));
    EXPECT_EQ(copies[0].flags, QStringList{u"\\Seen"_qs});
    const auto onServer = Dovecot::imapText(user, copies[0].mailbox, copies[0].uid);
    EXPECT_EQ(onServer, sent.copy->content) << "byte for byte";
    const auto records = testing::recordedMessages();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(QByteArray(onServer).replace("Bcc: hidden@example.test\r\n", ""), testing::recordedData(records[0]))
        << "what went out, with the Bcc line kept";
}

INSTANTIATE_TEST_SUITE_P(Users, SentCopyLayout,
                         ::testing::Values(SentLayout{"ann", "", "", "Sent"},
                                           SentLayout{"nosent", "", "Sent", "Sent"},
                                           SentLayout{"sentitems", "Sent Items", "Sent", "Sent Items"},
                                           SentLayout{"prefixed", "", "INBOX/Sent", "INBOX/Sent"}),
                         [](const auto& info) { return std::string(info.param.user); });

// Servers that file what their SMTP service sends (Gmail's) have the message
// before the copy comes: it is looked for by Message-ID and left alone.
TEST(SentCopyTest, ASentMailboxThatHasTheMessageGetsNoSecondCopy)
{
    const auto messageId = u"<filed\"by\\server@example.test>"_qs;
    Dovecot::wipe(u"ann"_qs);
    Dovecot::save(u"ann"_qs, testing::testMessage(u"filed by the server"_qs, messageId), u"Sent"_qs);
    Dovecot::startCommandLog(u"ann"_qs);
    Dovecot::takeCommands(u"ann"_qs, 0);

    file(u"ann"_qs, SentCopy{.rfcMessageId = messageId,
                             .content = testing::testMessage(u"our copy"_qs, messageId),
                             .sentAt = QDateTime::currentDateTime()});

    const auto copies = withMessageId(u"ann"_qs, messageId);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(Dovecot::messageText(u"ann"_qs, u"Sent"_qs, copies[0].uid).contains("Subject: filed by the server"));
    const auto commands = Dovecot::takeCommands(u"ann"_qs);
    EXPECT_TRUE(commands.contains(u"UID SEARCH HEADER Message-ID \"<filed\\\"by\\\\server@example.test>\""_qs))
        << commands.join(u" | ").toStdString();
    EXPECT_FALSE(commands.join(u' ').contains(u"APPEND")) << commands.join(u" | ").toStdString();
}

} // namespace
} // namespace ostrel
