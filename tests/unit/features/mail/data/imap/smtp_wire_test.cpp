// The SMTP sender against a scripted server: the exact conversation, a
// refusal carrying the server's reply, a connection lost after an accepted
// command (whose reply must not pass for an answer to the next), a greeting
// that never comes.

#include "features/mail/data/imap/smtp_sender.h"
#include "support/scripted_mail_server.h"
#include "support/qt_printers.h"
#include "support/test_certificates.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ServerScript;

const OutgoingMessage kMessage{u"ann@example.test"_qs,
                               {u"bob@example.test"_qs, u"cy@example.test"_qs},
                               "Subject: Hi\r\n\r\nHello\r\n"};

// AUTH PLAIN's initial response (RFC 4616): authorization identity, user
// and password, separated by NUL, in base64; the sender names itself as both.
QByteArray plainCredentials()
{
    const auto user = testing::kWireUser.toUtf8();
    return (user + '\0' + user + '\0' + testing::kWirePassword.toUtf8()).toBase64();
}

// Greeting, EHLO and AUTH PLAIN accepted.
ServerScript authenticated()
{
    ServerScript script;
    script.send("220 mail.example.test ESMTP")
        .expect("EHLO ostrel")
        .send("250-mail.example.test")
        .send("250 AUTH PLAIN")
        .expect("AUTH PLAIN " + plainCredentials())
        .send("235 2.7.0 Authentication successful");
    return script;
}

// Authenticated, both recipients accepted, and DATA answered with 354.
ServerScript readyForTheMessage()
{
    auto script = authenticated();
    script.expect("MAIL FROM:<ann@example.test>")
        .send("250 2.1.0 Ok")
        .expect("RCPT TO:<bob@example.test>")
        .send("250 2.1.5 Ok")
        .expect("RCPT TO:<cy@example.test>")
        .send("250 2.1.5 Ok")
        .expect("DATA")
        .send("354 End data with <CR><LF>.<CR><LF>");
    return script;
}

ServerScript& quitting(ServerScript& script)
{
    return script.expect("QUIT").send("221 2.0.0 Bye");
}

struct SmtpCase {
    std::string name;
    ServerScript script;
    QString outcome;
    std::chrono::seconds readLimit = testing::kWireReadLimit;
    OutgoingMessage message = kMessage;

    friend void PrintTo(const SmtpCase& smtpCase, std::ostream* out) { *out << smtpCase.name; }
};

class SmtpWire : public ::testing::TestWithParam<SmtpCase> { };

TEST_P(SmtpWire, EndsAsScripted)
{
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({GetParam().script}, &owner);
    const SmtpSender sender(testing::configFor(*server), testing::settingsTrustingTestCa(GetParam().readLimit));
    const auto outcome = testing::outcomeOnWorker([&sender] {
        sender.send(GetParam().message);
        return u"sent"_qs;
    });
    EXPECT_EQ(outcome, GetParam().outcome);
    testing::expectScriptsPlayed(*server);
}

std::vector<SmtpCase> smtpCases()
{
    std::vector<SmtpCase> cases;
    {
        auto script = readyForTheMessage();
        script.expectMessageData().send("250 2.0.0 Ok: queued as 12345");
        cases.push_back({"sends", quitting(script), u"sent"_qs});
    }
    {
        auto script = authenticated();
        script.expect("MAIL FROM:<ann@example.test>")
            .send("250 2.1.0 Ok")
            .expect("RCPT TO:<bob@example.test>")
            .send("550 5.1.1 <bob@example.test>: Recipient address rejected: User unknown");
        cases.push_back({"refusalCarriesTheReply", quitting(script),
                         u"error: SMTP RCPT TO <bob@example.test> failed on 127.0.0.1 (mailbox unavailable): "
                         u"550 5.1.1 <bob@example.test>: Recipient address rejected: User unknown."_qs});
    }
    {
        ServerScript script;
        script.send("220 mail.example.test ESMTP")
            .expect("EHLO ostrel")
            .send("250 mail.example.test")
            .expect("AUTH PLAIN " + plainCredentials())
            .send("535 5.7.8 Authentication credentials invalid");
        cases.push_back({"authenticationRefused", quitting(script),
                         u"error: SMTP AUTH PLAIN failed on 127.0.0.1 (authentication failed): "
                         u"535 5.7.8 Authentication credentials invalid."_qs});
    }
    {
        // Gone right after accepting MAIL FROM: the failure names the step
        // that met the closed connection.
        auto script = authenticated();
        script.expect("MAIL FROM:<ann@example.test>").send("250 2.1.0 Ok").hangUp();
        cases.push_back({"connectionLostAfterAnAcceptedCommand", script,
                         u"error: SMTP RCPT TO <bob@example.test> failed on 127.0.0.1 "
                         u"(connection lost or timed out)."_qs});
    }
    {
        // Gone once DATA was accepted: writing the rest of a large message
        // fails, and the "354" libetpan still holds is not the server's reply.
        auto script = readyForTheMessage();
        script.hangUp();
        auto large = kMessage;
        large.data += QByteArray(qsizetype(4) * 1024 * 1024, 'x') + "\r\n";
        cases.push_back({"connectionLostWhileSendingTheMessage", script,
                         u"error: SMTP sending the message failed on 127.0.0.1 (connection lost or timed out)."_qs,
                         testing::kWireReadLimit, large});
    }
    cases.push_back({"greetingNeverComes", ServerScript(),
                     u"error: SMTP greeting failed on 127.0.0.1 (connection lost or timed out)."_qs, 1s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SmtpWire, ::testing::ValuesIn(smtpCases()),
                         [](const auto& info) { return info.param.name; });

// A reply that never ends is given up: continuation lines trickling in
// once the send's limit has passed (a second here), sent as fast as they go
// once more than a send may read has come (a megabyte here). The run itself
// only guards against a hang.
struct EndlessReplyCase {
    std::string name;
    std::function<void(ServerScript&)> continuation;
    std::function<void(MailConnectionSettings&)> limit;
    QString error;
    RetryAdvice advice;

    friend void PrintTo(const EndlessReplyCase& replyCase, std::ostream* out) { *out << replyCase.name; }
};

class SmtpOperationLimit : public ::testing::TestWithParam<EndlessReplyCase> { };

TEST_P(SmtpOperationLimit, GivesUpAReplyThatNeverEnds)
{
    ServerScript script;
    script.send("220 mail.example.test ESMTP").expect("EHLO ostrel");
    GetParam().continuation(script);
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({script}, &owner);
    auto settings = testing::settingsTrustingTestCa(testing::kWireReadLimit);
    GetParam().limit(settings);
    const SmtpSender sender(testing::configFor(*server), settings);

    const auto failure = testing::failureOnWorker([&sender] { sender.send(kMessage); });

    EXPECT_EQ(failure.text, GetParam().error);
    EXPECT_EQ(failure.advice, GetParam().advice);
    EXPECT_TRUE(server->waitUntilClientsLeave());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SmtpOperationLimit,
    ::testing::Values(
        EndlessReplyCase{"tricklingPastTheDeadline",
                         [](ServerScript& script) {
                             for (int line = 0; line < 2000; ++line) {
                                 script.trickle("250-mail.example.test", 2ms);
                             }
                         },
                         [](MailConnectionSettings& settings) { settings.smtpSendLimit = 1s; },
                         u"The SMTP server 127.0.0.1 did not answer in time: EHLO was given up after 1 s."_qs,
                         RetryAdvice{.transient = true}},
        EndlessReplyCase{"floodingPastTheReadLimit",
                         [](ServerScript& script) {
                             for (int line = 0; line < 40; ++line) {
                                 script.send("250-" + QByteArray(64 * 1024, 'x'));
                             }
                         },
                         [](MailConnectionSettings& settings) { settings.smtpReadLimit = 1024 * 1024; },
                         u"The SMTP server 127.0.0.1 sent more than 1 MB: EHLO was given up."_qs, RetryAdvice{}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
