// Sending through Postfix (delivered into Dovecot) and through the SMTP
// recorder, which keeps the exact bytes, the EHLO name and the envelope.

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "support/mail_servers.h"
#include "support/await.h"
#include "support/retry_advice_printer.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::Dovecot;

// Sends drafts over SMTP and checks what came out at the other end: the message Postfix delivered
// into Dovecot, or the envelope and bytes the recorder kept. The tests go through sendWith, which
// opens a session for a single send, closes it on success and failure alike, and only then passes
// the exception on. Tests on the recorder start with an empty record, so they can compare absolute
// counts. The failure table pairs the advice in the exception with whether the recorder had
// already kept the message.
void sendWith(const ImapConfig& config, const DraftMessage& draft)
{
    LibetpanImapSession session(config, testing::testConnectionSettings());
    std::exception_ptr failure;
    try {
        // The account's own address is passed as the sender; the recorder shows it as the
        // envelope's MAIL FROM.
        await(session.sendMessage(draft, config.email));
    } catch (...) {
        // Keeps the exception with its type, so that the tests can still catch MailServerException
        // after the close.
        failure = std::current_exception();
    }
    await(session.close());
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Reads up to the first empty line, so a body line that looks like a header is not counted. Order,
// case and repeats are kept; "Subject: a: b" gives "Subject".
QStringList headerNames(const QByteArray& message)
{
    QStringList names;
    const auto head = QString::fromUtf8(message.left(message.indexOf("\r\n\r\n")));
    for (const auto& line : head.split(u"\r\n"_qs)) {
        // A line starting with white space continues the folded header above it and has no name of
        // its own.
        if (!line.isEmpty() && !line.front().isSpace()) {
            names.append(line.section(u':', 0, 0));
        }
    }
    return names;
}

TEST(SmtpSendTest, DeliversThroughPostfixWithoutABccLine)
{
    Dovecot::wipe(u"bob"_qs);
    auto config = testing::testImapConfig(u"ann"_qs);
    config.smtpHost = u"127.0.0.1"_qs;
    // Leads to Postfix; the port in the test configuration is the recorder's.
    config.smtpPort = testing::mailEnv("OSTREL_TEST_SMTPS_PORT").toInt();
    const DraftMessage draft{.to = {u"bob@example.test"_qs},
                             .bcc = {u"ann@example.test"_qs},
                             .subject = QString::fromUtf8("Lunch at Café Zürich?"),
                             .plainText = u"Noon?"_qs,
                             .rfcInReplyTo = u"<question@example.test>"_qs};

    sendWith(config, draft);

    // Postfix accepts a message before it delivers it, so the send may return while bob's INBOX is
    // still empty.
    ASSERT_TRUE(testing::waitForChangesIn(Dovecot::inboxArrivalDirectory(u"bob"_qs),
                                          [] { return !Dovecot::messages(u"bob"_qs).isEmpty(); }));
    const auto received = Dovecot::messages(u"bob"_qs);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].messageId.endsWith(u"@example.test>")) << received[0].messageId.toStdString();
    const auto text = Dovecot::messageText(u"bob"_qs, u"INBOX"_qs, received[0].uid);
    // Compared without regard to case, as header names are case-insensitive.
    EXPECT_FALSE(headerNames(text).contains(u"Bcc"_qs, Qt::CaseInsensitive)) << text.constData();
    EXPECT_TRUE(text.contains("In-Reply-To: <question@example.test>"));
    // In Q encoding a space becomes an underscore and é its UTF-8 bytes =C3=A9. The question mark
    // has to be =3F, since a bare one separates the fields of the encoded word.
    EXPECT_TRUE(text.contains("Subject: =?UTF-8?Q?Lunch_at_Caf=C3=A9_Z=C3=BCrich=3F?="));
}

// GoogleTest builds a new fixture for each test, so a test may change config without affecting the
// next.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { testing::clearRecordedMessages(); }

    // No SMTP host set: the IMAP host (127.0.0.1) on the SMTP port, here the recorder's.
    ImapConfig config = testing::testImapConfig(u"ann"_qs);
};

TEST_F(RecorderTest, TransmitsExactlyWhatWasBuilt)
{
    // A line with a lone dot ends the data in SMTP unless the sender doubles the dot; a message
    // cut off there would lack the parts that follow. Two attachment names have no usable
    // extension: one has no dot, the other nothing after it.
    const DraftMessage draft{.to = {u"bob@example.test"_qs},
                             .cc = {u"carol@example.test"_qs},
                             .bcc = {u"hidden@example.test"_qs},
                             .subject = QString::fromUtf8("Résumé"),
                             .plainText = u"See attached.\n.\n..dots stay"_qs,
                             .html = u"<p>See attached.</p>"_qs,
                             .rfcReferences = {u"<r1@example.test>"_qs, u"<r2@example.test>"_qs},
                             .attachments = {{u"report.pdf"_qs, QByteArray("%PDF-1.4")},
                                             {u"report"_qs, QByteArray("raw")},
                                             {u"report."_qs, QByteArray("raw")}}};

    sendWith(config, draft);

    const auto records = testing::recordedMessages();
    ASSERT_EQ(records.size(), 1);
    const auto& record = records[0];
    EXPECT_EQ(record.value(u"ehlo"_qs).toString(), u"ostrel");
    EXPECT_EQ(record.value(u"mail_from"_qs).toString(), u"ann@example.test");
    // The hidden recipient appears here, in the envelope, and must be absent from the message
    // itself, which the next checks make sure of.
    EXPECT_EQ(record.value(u"rcpt_tos"_qs).toArray(),
              (QJsonArray{u"bob@example.test"_qs, u"carol@example.test"_qs, u"hidden@example.test"_qs}));
    const auto data = testing::recordedData(record);
    EXPECT_FALSE(data.contains("hidden@example.test"));
    EXPECT_FALSE(headerNames(data).contains(u"Bcc"_qs, Qt::CaseInsensitive));
    // Fixes the order of the first nine headers; later ones are not compared.
    EXPECT_EQ(headerNames(data).mid(0, 9),
              (QStringList{u"From"_qs, u"To"_qs, u"Cc"_qs, u"Subject"_qs, u"Date"_qs, u"Message-Id"_qs,
                           u"References"_qs, u"MIME-Version"_qs, u"Content-Type"_qs}));
    // The line breaks on both sides show that the header starts a line and is not folded.
    EXPECT_TRUE(data.contains("\r\nSubject: =?UTF-8?Q?R=C3=A9sum=C3=A9?=\r\n"));
    EXPECT_TRUE(data.contains("\r\nReferences: <r1@example.test> <r2@example.test>\r\n"));
    // The part before the @ may hold lower-case hex digits and dots alone, so nothing like a user
    // or machine name fits in. Latin-1 maps each byte to one character, whatever the encoding of
    // the data.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\nMessage-Id: <[0-9a-f.]+@example\\.test>\r\n"))
                    .match(QString::fromLatin1(data))
                    .hasMatch());
    EXPECT_TRUE(data.contains("Content-Type: multipart/alternative"));
    EXPECT_TRUE(data.contains("Content-Type: application/pdf; name=report.pdf\r\n"));
    // These are the two attachments without a usable extension, which fall back to the generic
    // type.
    EXPECT_EQ(data.count("Content-Type: application/octet-stream"), 2);
    // Turning \n into \r\n in text that already has \r\n would give \r\r\n.
    EXPECT_FALSE(data.contains("\r\r\n")) << "line ends are not doubled on the wire";
}

TEST_F(RecorderTest, RefusesADraftWithoutRecipients)
{
    try {
        // A blank address does not count as a recipient, even though the list is not empty.
        sendWith(config, DraftMessage{.bcc = {u" "_qs}, .plainText = u"Hi"_qs});
        FAIL() << "sent to nobody";
    } catch (const MailServerException& error) {
        EXPECT_EQ(error.text(), u"500 no recipients");
    }
    EXPECT_TRUE(testing::recordedMessages().isEmpty());
}

TEST_F(RecorderTest, AWrongPasswordFailsAtAuthAndSendsNothing)
{
    config.password = u"wrong"_qs;
    try {
        sendWith(config, DraftMessage{.to = {u"bob@example.test"_qs}, .plainText = u"Hi"_qs});
        FAIL() << "sent with a wrong password";
    } catch (const MailServerException& error) {
        // Compares up to the reply code, 535 for failed authentication, and leaves the server's
        // wording after it open.
        EXPECT_TRUE(error.text().startsWith(u"SMTP AUTH PLAIN failed on 127.0.0.1 (authentication failed): 535"))
            << error.text().toStdString();
    }
    EXPECT_TRUE(testing::recordedMessages().isEmpty());
}

// The recorder fails on purpose for some recipients (see smtp_recorder.py).
struct RecorderFailureCase {
    const char* name;
    const char* recipient;
    RetryAdvice expected;
    // Whether the recorder keeps the message although the send fails.
    bool recorded;
};

class RecorderFailure : public RecorderTest, public ::testing::WithParamInterface<RecorderFailureCase> { };

// The recorder's count backs up the advice: it shows what the server really received by the time
// the client saw the error.
TEST_P(RecorderFailure, SaysWhetherARetryMayWorkAndWhetherTheMessageMayHaveBeenDelivered)
{
    const auto& param = GetParam();
    try {
        sendWith(config, DraftMessage{.to = {QString::fromLatin1(param.recipient)}, .plainText = u"Hi"_qs});
        FAIL() << "the send succeeded";
    } catch (const MailServerException& error) {
        EXPECT_EQ(error.retryAdvice(), param.expected) << error.what();
    }
    EXPECT_EQ(testing::recordedMessages().size(), param.recorded ? 1 : 0);
}

// A connection lost before the data went out can be retried without risk of a duplicate. Lost
// after the data, the reply is missing and the client cannot tell whether the message was
// accepted, hence mayHaveBeenDelivered. A deferral or refusal is a clear answer that it was not,
// and the two differ in whether a retry may help.
INSTANTIATE_TEST_SUITE_P(
    Smtp, RecorderFailure,
    ::testing::Values(
        RecorderFailureCase{"hungUpOnAtRecipient", "hangup-at-rcpt@example.test", {.transient = true}, false},
        RecorderFailureCase{"unknownRecipient", "unknown@example.test", {}, false},
        RecorderFailureCase{"hungUpOnAfterTheMessage", "hangup-after-data@example.test",
                            {.transient = true, .mayHaveBeenDelivered = true}, true},
        RecorderFailureCase{"messageDeferred", "defer-data@example.test", {.transient = true}, false},
        RecorderFailureCase{"messageRefused", "reject-data@example.test", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
