// ostrel-tool imap: its usage errors, and what it prints and exits with
// against a scripted server.

#include "support/scripted_mail_server.h"
#include "support/qt_printers.h"
#include "support/test_certificates.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ServerScript;

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `ostrel-tool imap …` with the password on standard input, serving
// the scripted server on this thread's event loop meanwhile.
ToolRun runImapTool(const QStringList& arguments)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"OSTREL_IMAP_PASSWORD"_qs);
    // Dates print as local time.
    environment.insert(u"TZ"_qs, u"UTC"_qs);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(OSTREL_TOOL_PATH), QStringList{u"imap"_qs} + arguments);
    process.write(testing::kWirePassword.toUtf8() + '\n');
    process.closeWriteChannel();
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "ostrel-tool did not finish";
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList accountOptions(const testing::LoopbackTlsServer& server)
{
    return {u"--host"_qs,    u"127.0.0.1"_qs,
            u"--port"_qs,    QString::number(server.port()),
            u"--user"_qs,    testing::kWireUser,
            u"--ca"_qs,      testing::testCertificateDirectory() + u"/ca.crt"_qs,
            u"--timeout"_qs, u"2"_qs};
}

struct UsageCase {
    std::string name;
    QStringList arguments;
    QString firstLine;

    friend void PrintTo(const UsageCase& usageCase, std::ostream* out) { *out << usageCase.name; }
};

class ImapToolUsage : public ::testing::TestWithParam<UsageCase> { };

TEST_P(ImapToolUsage, SaysWhatIsWrongAndExitsWithTwo)
{
    const auto run = runImapTool(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err.section(u'\n', 0, 0), GetParam().firstLine);
    EXPECT_TRUE(run.err.contains(u"\n  attachment UID PART FILE "_qs)) << "no usage text";
}

const QStringList kAccount{u"--host"_qs, u"127.0.0.1"_qs, u"--user"_qs, u"ann"_qs};

INSTANTIATE_TEST_SUITE_P(
    Arguments, ImapToolUsage,
    ::testing::Values(
        UsageCase{"noCommand", {}, u"ostrel-tool: no imap command given"_qs},
        UsageCase{"noHost", {u"check"_qs, u"--user"_qs, u"ann"_qs}, u"ostrel-tool: --host and --user are required"_qs},
        UsageCase{"unknownCommand", QStringList{u"teleport"_qs} + kAccount,
                  u"ostrel-tool: unknown imap command \"teleport\""_qs},
        UsageCase{"missingUid", QStringList{u"mark-read"_qs} + kAccount, u"ostrel-tool: imap mark-read takes UID"_qs},
        UsageCase{"extraArgument", QStringList{u"check"_qs, u"now"_qs} + kAccount,
                  u"ostrel-tool: imap check takes no arguments"_qs},
        UsageCase{"portNotANumber", QStringList{u"check"_qs, u"--port"_qs, u"imaps"_qs} + kAccount,
                  u"ostrel-tool: --port needs a whole number above zero"_qs},
        UsageCase{"cursorNotAnObject", QStringList{u"sync"_qs, u"--cursor"_qs, u"[7]"_qs} + kAccount,
                  u"ostrel-tool: --cursor is not a sync cursor: "
                  u"DatabaseException: The stored sync cursor is not a JSON object."_qs}),
    [](const auto& info) { return info.param.name; });

ServerScript loggedIn()
{
    ServerScript script;
    script.send("* OK [CAPABILITY IMAP4rev1 UIDPLUS] ready")
        .expect("1 LOGIN \"ann@example.test\" not-a-real-password")
        .send("1 OK Logged in");
    return script;
}

ServerScript& selectingInbox(ServerScript& script)
{
    return script.expect("2 SELECT INBOX")
        .send("* 5 EXISTS")
        .send("* OK [UIDVALIDITY 7] UIDs valid")
        .send("* OK [UIDNEXT 6] Predicted next UID")
        .send("2 OK [READ-WRITE] Select completed");
}

ServerScript& loggingOut(ServerScript& script, const QByteArray& tag)
{
    return script.expect(tag + " LOGOUT").send("* BYE Logging out").send(tag + " OK Logout completed");
}

TEST(ImapTool, CheckPrintsTheConnectedAccount)
{
    auto script = loggedIn();
    selectingInbox(script);
    loggingOut(script, "3");
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({script}, &owner);

    const auto run = runImapTool(QStringList{u"check"_qs} + accountOptions(*server));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"{\"email\":\"ann@example.test\",\"providerType\":\"imap_smtp\"}\n"_qs);
    EXPECT_EQ(run.err, QString());
    testing::expectScriptsPlayed(*server);
}

TEST(ImapTool, SyncPrintsEachNewMessageThenTheCursorToContinueFrom)
{
    const QByteArray message = "From: Bob <bob@example.test>\r\n"
                               "To: ann@example.test\r\n"
                               "Subject: Hello\r\n"
                               "Message-ID: <m4@example.test>\r\n"
                               "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
                               "\r\n"
                               "Hi Ann\r\n";
    auto pass = loggedIn();
    selectingInbox(pass)
        .expect("3 UID FETCH 4:5 (UID)")
        .send("* 4 FETCH (UID 4)")
        .send("3 OK Fetch completed");
    loggingOut(pass, "4");
    auto fetch = loggedIn();
    selectingInbox(fetch)
        .expect("3 UID FETCH 4 (RFC822.SIZE)")
        .send("* 4 FETCH (UID 4 RFC822.SIZE " + QByteArray::number(message.size()) + ')')
        .send("3 OK Fetch completed")
        .expect("4 UID FETCH 4 (BODY.PEEK[])")
        .send("* 4 FETCH (UID 4 BODY[] {" + QByteArray::number(message.size()) + '}');
    // The literal, line by line without the CRLF the script adds back.
    const auto lines = message.split('\n');
    for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
        fetch.send(lines[index].chopped(1));
    }
    fetch.send(")").send("4 OK Fetch completed");
    loggingOut(fetch, "5");
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({pass, fetch}, &owner);

    const auto run = runImapTool(QStringList{u"sync"_qs, u"--cursor"_qs, u"{\"uidValidity\":7,\"highestUid\":3}"_qs}
                                 + accountOptions(*server));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              u"{\"remoteId\":\"4\",\"fromAddress\":\"bob@example.test\",\"fromDisplay\":\"Bob\","
              u"\"subject\":\"Hello\",\"sentAt\":\"2026-12-14T10:00:00.000\",\"to\":[\"ann@example.test\"],\"cc\":[],"
              u"\"rfcMessageId\":\"<m4@example.test>\",\"references\":[],\"plainTextLength\":7,\"htmlLength\":null,"
              u"\"attachments\":[]}\n"
              u"{\"cursor\":{\"uidValidity\":7,\"highestUid\":4},\"reset\":false,"
              u"\"newIds\":[\"4\"],\"deletedIds\":[]}\n"_qs);
    EXPECT_EQ(run.err, QString());
    testing::expectScriptsPlayed(*server);
}

TEST(ImapTool, AServerFailureIsOneLineAndExitCodeOne)
{
    ServerScript script;
    script.send("* OK ready")
        .expect("1 LOGIN \"ann@example.test\" not-a-real-password")
        .send("1 NO [AUTHENTICATIONFAILED] Authentication failed.");
    QObject owner;
    auto* server = testing::LoopbackTlsServer::scripted({script}, &owner);

    const auto run = runImapTool(QStringList{u"star"_qs, u"4"_qs} + accountOptions(*server));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err, u"ostrel-tool: IMAP LOGIN failed on 127.0.0.1 (login refused): Authentication failed.\n"_qs);
    testing::expectScriptsPlayed(*server);
}

} // namespace
} // namespace ostrel
