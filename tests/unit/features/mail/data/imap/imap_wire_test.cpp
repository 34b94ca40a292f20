// The IMAP client against a scripted server, for answers a well-behaved
// server does not give: refusals with their text, a connection lost
// mid-session, a greeting that never comes or arrives a byte at a time,
// a SELECT without UIDNEXT, unsolicited FETCH responses, no UIDPLUS, answers
// without end, messages announced larger than is read.

#include "features/mail/data/imap/imap_client.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/unreadable_message.h"
#include "support/scripted_mail_server.h"
#include "support/qt_printers.h"
#include "support/test_certificates.h"

#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ServerScript;

// The greeting, and LOGIN as command 1.
ServerScript loggedIn(const QByteArray& capabilities = "IMAP4rev1 UIDPLUS MOVE")
{
    ServerScript script;
    script.send("* OK [CAPABILITY " + capabilities + "] ready")
        .expect("1 LOGIN \"ann@example.test\" not-a-real-password")
        .send("1 OK Logged in");
    return script;
}

ServerScript& loggingOut(ServerScript& script, const QByteArray& tag)
{
    return script.expect(tag + " LOGOUT").send("* BYE Logging out").send(tag + " OK Logout completed");
}

ServerScript& selectingInbox(ServerScript& script, const QByteArray& tag)
{
    return script.expect(tag + " SELECT INBOX")
        .send("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)")
        .send("* 3 EXISTS")
        .send("* OK [UIDVALIDITY 1700000000] UIDs valid")
        .send("* OK [UIDNEXT 12] Predicted next UID")
        .send(tag + " OK [READ-WRITE] Select completed");
}

QString statusText(const ImapInboxStatus& status)
{
    return QStringLiteral("uidValidity %1 uidNext %2").arg(status.uidValidity).arg(status.uidNext);
}

using ClientCase = testing::WireCase<ImapClient>;

class ImapClientWire : public ::testing::TestWithParam<ClientCase> { };

TEST_P(ImapClientWire, EndsAsScripted)
{
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted(GetParam().conversations, &owner);
    auto client = std::make_shared<ImapClient>(testing::configFor(*server),
                                               testing::settingsTrustingTestCa(GetParam().readLimit));
    const auto outcome = testing::outcomeOnWorker([client] { return GetParam().run(*client); });
    EXPECT_EQ(outcome, GetParam().outcome);
    // Gone without LOGOUT, as after any failure.
    client.reset();
    testing::expectScriptsPlayed(*server);
}

std::vector<ClientCase> clientCases()
{
    const auto selectInbox = [](ImapClient& client) { return statusText(client.select("INBOX")); };
    std::vector<ClientCase> cases;
    {
        auto script = loggedIn();
        selectingInbox(script, "2");
        cases.push_back({"selectsInbox", {script}, selectInbox, u"uidValidity 1700000000 uidNext 12"_qs});
    }
    {
        // Old servers leave UIDNEXT out: it follows the last message's UID.
        auto script = loggedIn();
        script.expect("2 SELECT INBOX")
            .send("* 3 EXISTS")
            .send("* OK [UIDVALIDITY 7] UIDs valid")
            .send("2 OK [READ-WRITE] Select completed")
            .expect("3 FETCH * (UID)")
            .send("* 3 FETCH (UID 17)")
            .send("3 OK Fetch completed");
        cases.push_back({"selectWithoutUidNext", {script}, selectInbox, u"uidValidity 7 uidNext 18"_qs});
    }
    {
        auto script = loggedIn();
        script.expect("2 SELECT INBOX")
            .send("* 0 EXISTS")
            .send("* OK [UIDVALIDITY 7] UIDs valid")
            .send("2 OK [READ-WRITE] Select completed");
        cases.push_back({"emptySelectWithoutUidNext", {script}, selectInbox, u"uidValidity 7 uidNext 1"_qs});
    }
    {
        auto script = loggedIn();
        script.expect("2 SELECT INBOX").send("2 NO [NONEXISTENT] Mailbox does not exist");
        cases.push_back({"noCarriesItsText", {script}, selectInbox,
                         u"error: IMAP SELECT INBOX failed on 127.0.0.1 (SELECT refused): "
                         u"Mailbox does not exist."_qs});
    }
    {
        auto script = loggedIn();
        selectingInbox(script, "2");
        script.expect("3 UID STORE 5 +FLAGS (\\Seen)").send("3 BAD Error in IMAP command UID STORE: Invalid flags");
        cases.push_back({"badCarriesItsText",
                         {script},
                         [](ImapClient& client) {
                             client.select("INBOX");
                             client.storeFlag(5, ImapFlag::seen, true);
                             return u"stored"_qs;
                         },
                         u"error: IMAP UID STORE 5 failed on 127.0.0.1 (command rejected as invalid): "
                         u"Error in IMAP command UID STORE: Invalid flags."_qs});
    }
    {
        ServerScript script;
        script.send("* OK ready").expect("1 LOGIN \"ann@example.test\" not-a-real-password").send(
            "1 NO [AUTHENTICATIONFAILED] Authentication failed.");
        cases.push_back({"loginRefused", {script}, selectInbox,
                         u"error: IMAP LOGIN failed on 127.0.0.1 (login refused): "
                         u"Authentication failed."_qs});
    }
    {
        // What libetpan still holds then is the LOGIN answer; it must not
        // pass for the server's reply to SELECT.
        auto script = loggedIn();
        script.expect("2 SELECT INBOX").hangUp();
        cases.push_back({"connectionLostMidCommand", {script}, selectInbox,
                         u"error: IMAP SELECT INBOX failed on 127.0.0.1 (connection lost or timed out)."_qs});
    }
    {
        cases.push_back({"greetingNeverComes", {ServerScript()}, selectInbox,
                         u"error: IMAP greeting failed on 127.0.0.1 (connection lost or timed out)."_qs, 1s});
    }
    {
        // Read a byte at a time, the greeting and the answers still parse.
        ServerScript script;
        script.trickle("* OK ready", 20ms)
            .expect("1 LOGIN \"ann@example.test\" not-a-real-password")
            .trickle("1 OK in", 20ms)
            .expect("2 SELECT INBOX")
            .send("* OK [UIDVALIDITY 9] UIDs valid")
            .trickle("* OK [UIDNEXT 4] next", 20ms)
            .trickle("2 OK done", 20ms);
        cases.push_back({"serverTricklesBytes", {script}, selectInbox, u"uidValidity 9 uidNext 4"_qs});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ImapClientWire, ::testing::ValuesIn(clientCases()),
                         [](const auto& info) { return info.param.name; });

// A server that keeps the client waiting without end is given up once the
// operation's limit has passed (a second here), however short each wait for
// it is; the run itself only guards against a hang.
struct LateCase {
    std::string name;
    ServerScript script;
    QString error;

    friend void PrintTo(const LateCase& lateCase, std::ostream* out) { *out << lateCase.name; }
};

class ImapOperationLimit : public ::testing::TestWithParam<LateCase> { };

TEST_P(ImapOperationLimit, GivesUpAServerThatNeverFinishes)
{
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({GetParam().script}, &owner);
    auto settings = testing::settingsTrustingTestCa(testing::kWireReadLimit);
    settings.imapOperationLimit = 1s;
    auto client = std::make_shared<ImapClient>(testing::configFor(*server), settings);

    const auto failure = testing::failureOnWorker([client] { client->select("INBOX"); });

    EXPECT_EQ(failure.text, GetParam().error);
    EXPECT_EQ(failure.advice, (RetryAdvice{.transient = true}));
    client.reset();
    EXPECT_TRUE(server->waitUntilClientsLeave());
}

ServerScript endlessUntaggedAnswers()
{
    auto script = loggedIn();
    script.expect("2 SELECT INBOX");
    for (int line = 1; line <= 2000; ++line) {
        script.trickle("* " + QByteArray::number(line) + " FETCH (FLAGS (\\Seen))", 2ms);
    }
    return script;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ImapOperationLimit,
    ::testing::Values(LateCase{"tricklingGreeting", ServerScript().trickle("* OK " + QByteArray(5000, 'x'), 20ms),
                               u"The IMAP server 127.0.0.1 did not answer in time: greeting was given up after 1 s."_qs},
                      LateCase{"endlessUntaggedAnswers", endlessUntaggedAnswers(),
                               u"The IMAP server 127.0.0.1 did not answer in time: SELECT INBOX was given up "
                               u"after 1 s."_qs}),
    [](const auto& info) { return info.param.name; });

// A server that sends more than an operation may read (a megabyte here) is
// given up once it has, however quickly it sends: libetpan would keep all of
// it in memory. Sending more again would not end otherwise, so it is no
// failure worth retrying.
struct FloodCase {
    std::string name;
    ServerScript script;
    std::function<void(ImapClient&)> run;
    QString error;

    friend void PrintTo(const FloodCase& floodCase, std::ostream* out) { *out << floodCase.name; }
};

constexpr qint64 kFloodReadLimit = qint64(1) * 1024 * 1024;

class ImapReadLimit : public ::testing::TestWithParam<FloodCase> { };

TEST_P(ImapReadLimit, GivesUpAServerThatSendsTooMuch)
{
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({GetParam().script}, &owner);
    auto settings = testing::settingsTrustingTestCa(testing::kWireReadLimit);
    settings.imapReadLimit = kFloodReadLimit;
    auto client = std::make_shared<ImapClient>(testing::configFor(*server), settings);

    const auto failure = testing::failureOnWorker([client] { GetParam().run(*client); });

    EXPECT_EQ(failure.text, GetParam().error);
    EXPECT_EQ(failure.advice, RetryAdvice{});
    client.reset();
    EXPECT_TRUE(server->waitUntilClientsLeave());
}

// Twice the read limit in lines of 64 KiB, each starting with `prefix`.
ServerScript& flooding(ServerScript& script, const QByteArray& prefix)
{
    for (qint64 sent = 0; sent <= 2 * kFloodReadLimit; sent += 64 * 1024) {
        script.send(prefix + QByteArray(64 * 1024, 'x'));
    }
    return script;
}

std::vector<FloodCase> floodCases()
{
    const auto selectInbox = [](ImapClient& client) { client.select("INBOX"); };
    std::vector<FloodCase> cases;
    cases.push_back({"endlessGreetingLine", ServerScript().send("* OK " + QByteArray(2 * kFloodReadLimit, 'x')),
                     selectInbox, u"The IMAP server 127.0.0.1 sent more than 1 MB: greeting was given up."_qs});
    {
        auto script = loggedIn();
        script.expect("2 SELECT INBOX");
        cases.push_back({"endlessUntaggedLines", flooding(script, "* OK [ALERT] "), selectInbox,
                         u"The IMAP server 127.0.0.1 sent more than 1 MB: SELECT INBOX was given up."_qs});
    }
    {
        // A literal announced far larger than it will ever be, then sent on.
        auto script = loggedIn();
        selectingInbox(script, "2")
            .expect("3 UID FETCH 5 (BODY.PEEK[])")
            .send("* 2 FETCH (UID 5 BODY[] {4000000000}");
        cases.push_back({"endlessLiteral", flooding(script, ""),
                         [](ImapClient& client) {
                             client.select("INBOX");
                             client.fetchWholeMessage(5);
                         },
                         u"The IMAP server 127.0.0.1 sent more than 1 MB: UID FETCH 5 BODY.PEEK[] was given up."_qs});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ImapReadLimit, ::testing::ValuesIn(floodCases()),
                         [](const auto& info) { return info.param.name; });

// The session's steps over the client: it filters what the server adds to
// an answer, and picks the mailbox and the expunge the server supports.
struct SessionCase {
    std::string name;
    ServerScript script;
    std::function<QCoro::Task<QString>(std::shared_ptr<LibetpanImapSession>)> run;
    QString outcome;
    // What the session may read, when not the usual limit.
    std::optional<qint64> readLimit = std::nullopt;

    friend void PrintTo(const SessionCase& sessionCase, std::ostream* out) { *out << sessionCase.name; }
};

class ImapSessionWire : public ::testing::TestWithParam<SessionCase> { };

TEST_P(ImapSessionWire, EndsAsScripted)
{
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({GetParam().script}, &owner);
    auto settings = testing::settingsTrustingTestCa(testing::kWireReadLimit);
    settings.imapReadLimit = GetParam().readLimit.value_or(settings.imapReadLimit);
    auto session = std::make_shared<LibetpanImapSession>(testing::configFor(*server), settings);
    QString outcome;
    try {
        outcome = testing::await(GetParam().run(session));
    } catch (const MailServerException& error) {
        outcome = u"error: "_qs + error.text();
    } catch (const UnreadableMessage& unreadable) {
        outcome = u"unreadable: "_qs + unreadable.text();
    }
    testing::await(session->close());
    EXPECT_EQ(outcome, GetParam().outcome);
    testing::expectScriptsPlayed(*server);
}

QCoro::Task<QString> uidsFourToSix(std::shared_ptr<LibetpanImapSession> session)
{
    co_await session->selectInbox();
    const auto uids = co_await session->uidsInRange(4, 7);
    QStringList texts;
    for (const auto uid : uids) {
        texts.append(QString::number(uid));
    }
    co_return texts.join(u' ');
}

QCoro::Task<QString> trashUidFive(std::shared_ptr<LibetpanImapSession> session)
{
    co_await session->moveToTrash(5);
    co_return u"deleted"_qs;
}

QCoro::Task<QString> subjectOfUidFive(std::shared_ptr<LibetpanImapSession> session)
{
    const auto message = co_await session->fetchMessage(5);
    co_return message.subject.value_or(u"no subject"_qs);
}

QCoro::Task<QString> attachmentOfUidFive(std::shared_ptr<LibetpanImapSession> session)
{
    co_return QString::fromLatin1(co_await session->downloadAttachment(5, u"1"_qs));
}

// The size of UID 5 asked for with `sizeAnswers` (FETCH responses), and
// then, when `downloaded`, the message itself.
ServerScript fetchingSized(const QList<QByteArray>& sizeAnswers, bool downloaded)
{
    auto script = loggedIn();
    selectingInbox(script, "2");
    script.expect("3 UID FETCH 5 (RFC822.SIZE)");
    for (const auto& answer : sizeAnswers) {
        script.send(answer);
    }
    script.send("3 OK Fetch completed");
    if (!downloaded) {
        return loggingOut(script, "4");
    }
    const QByteArray message = "Subject: small after all\r\n\r\nHi\r\n";
    script.expect("4 UID FETCH 5 (BODY.PEEK[])")
        .send("* 2 FETCH (UID 5 BODY[] {" + QByteArray::number(message.size()) + "}\r\n" + message + ")")
        .send("4 OK Fetch completed");
    return loggingOut(script, "5");
}

// A server with neither a \Trash mailbox nor, without UIDPLUS, UID EXPUNGE.
ServerScript deletingWithoutTrash(const QByteArray& capabilities, const QByteArray& expunge)
{
    auto script = loggedIn(capabilities);
    selectingInbox(script, "2");
    script.expect("3 LIST \"\" \"%\"")
        .send("* LIST (\\HasNoChildren) \"/\" INBOX")
        .send("3 OK List completed")
        .expect("4 LIST \"\" \"*\"")
        .send("* LIST (\\HasNoChildren) \"/\" INBOX")
        .send("4 OK List completed")
        .expect("5 UID STORE 5 +FLAGS (\\Deleted)")
        .send("* 2 FETCH (UID 5 FLAGS (\\Deleted))")
        .send("5 OK Store completed")
        .expect(expunge)
        .send("* 2 EXPUNGE")
        .send("6 OK Expunge completed");
    return loggingOut(script, "7");
}

std::vector<SessionCase> sessionCases()
{
    std::vector<SessionCase> cases;
    {
        // Flag changes another client made arrive as unsolicited FETCH
        // responses inside the answer, some for UIDs outside the range.
        auto script = loggedIn();
        selectingInbox(script, "2");
        script.expect("3 UID FETCH 4:6 (UID)")
            .send("* 1 FETCH (UID 4)")
            .send("* 7 FETCH (FLAGS (\\Seen) UID 20)")
            .send("* 3 FETCH (UID 6)")
            .send("* 3 FETCH (UID 6 FLAGS (\\Flagged))")
            .send("* 0 FETCH (UID 2 FLAGS ())")
            .send("3 OK Fetch completed");
        loggingOut(script, "4");
        cases.push_back({"unsolicitedFetchAnswers", script, uidsFourToSix, u"4 6"_qs});
    }
    // Messages larger than a message read here may be are not downloaded;
    // the size is the one the server gives for the UID asked about.
    const QString tooLarge = u"unreadable: This message was not read: it is larger than 160 MB."_qs;
    cases.push_back({"announcedLargerThanReadIsNotDownloaded",
                     fetchingSized({"* 2 FETCH (UID 5 RFC822.SIZE 167772161)"}, false), subjectOfUidFive, tooLarge});
    cases.push_back({"attachmentOfATooLargeMessageIsNotDownloaded",
                     fetchingSized({"* 2 FETCH (UID 5 RFC822.SIZE 4000000000)"}, false), attachmentOfUidFive,
                     tooLarge});
    cases.push_back({"announcedAtTheLimitIsDownloaded",
                     fetchingSized({"* 2 FETCH (UID 5 RFC822.SIZE 167772160)"}, true), subjectOfUidFive,
                     u"small after all"_qs});
    cases.push_back({"sizeOfAnotherMessageDoesNotCount",
                     fetchingSized({"* 7 FETCH (UID 20 RFC822.SIZE 999999999)", "* 2 FETCH (UID 5 RFC822.SIZE 40)"},
                                   true),
                     subjectOfUidFive, u"small after all"_qs});
    {
        // Said to be small, then sent without end: the message is kept as
        // unreadable instead of failing the pass again at every sync.
        auto script = loggedIn();
        selectingInbox(script, "2")
            .expect("3 UID FETCH 5 (RFC822.SIZE)")
            .send("* 2 FETCH (UID 5 RFC822.SIZE 40)")
            .send("3 OK Fetch completed")
            .expect("4 UID FETCH 5 (BODY.PEEK[])")
            .send("* 2 FETCH (UID 5 BODY[] {4000000000}");
        cases.push_back({"saidSmallThenSentWithoutEndIsUnreadable", flooding(script, ""), subjectOfUidFive,
                         u"unreadable: This message was not read: the server sent more of it than a connection may "
                         u"read."_qs,
                         kFloodReadLimit});
    }
    cases.push_back({"expungesOnlyTheMessageWithUidPlus",
                     deletingWithoutTrash("IMAP4rev1 UIDPLUS", "6 UID EXPUNGE 5"), trashUidFive, u"deleted"_qs});
    cases.push_back({"expungesTheMailboxWithoutUidPlus", deletingWithoutTrash("IMAP4rev1", "6 EXPUNGE"),
                     trashUidFive, u"deleted"_qs});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ImapSessionWire, ::testing::ValuesIn(sessionCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
