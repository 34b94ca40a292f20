// How long one sync pass takes against the local test Dovecot: the app's
// SyncService over the IMAP provider (synchronize, then one fetchMessage per
// new id, each operation on a connection of its own, each message screened
// and stored in an in-memory store), for 50 and for 500 new 10 KB messages; and, in the
// same run, mbsync pulling the same messages into a Maildir over a single
// connection. Run it under scripts/with-mail-servers.sh.

#include "core/async/run_to_completion.h"
#include "core/storage/secret_vault.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/domain/sync_service.h"
#include "features/screening/domain/screening_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ostrel {
namespace {

constexpr int kRepetitions = 3;
// Far above a pass of a few hundred messages on loopback; a hung pass fails instead of waiting.
constexpr std::chrono::minutes kPassDeadline{5};
const QString kUser = QStringLiteral("bench@example.test");

QString env(const char* name)
{
    auto value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        std::fprintf(stderr, "%s is not set: run under scripts/with-mail-servers.sh\n", name);
        std::exit(2);
    }
    return value;
}

QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

QByteArray doveadm(const QStringList& arguments, const QByteArray& input = {})
{
    return run(u"doveadm"_qs, QStringList{u"-c"_qs, env("OSTREL_TEST_DOVECOT_CONF")} + arguments, input);
}

// A message of about 10 KB: headers and a plain-text body.
QByteArray benchMessage(int index)
{
    QByteArray body;
    while (body.size() < qsizetype(10) * 1024) {
        body += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt.\r\n";
    }
    return QStringLiteral("From: Sender %1 <sender%1@example.test>\r\nTo: %2\r\nSubject: Bench message %1\r\n"
                          "Message-ID: <bench%1@example.test>\r\nDate: Tue, 03 Mar 2026 09:05:00 +0100\r\n"
                          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n")
               .arg(index)
               .arg(kUser)
               .toUtf8()
        + body;
}

std::pair<quint32, quint32> inboxStatus()
{
    const auto lines = QString::fromUtf8(doveadm({u"-f"_qs, u"tab"_qs, u"mailbox"_qs, u"status"_qs, u"-u"_qs, kUser,
                                                  u"uidvalidity uidnext"_qs, u"INBOX"_qs}))
                           .split(u'\n', Qt::SkipEmptyParts);
    const auto names = lines.value(0).split(u'\t');
    const auto values = lines.value(1).split(u'\t');
    return {values.value(names.indexOf(u"uidvalidity"_qs)).toUInt(), values.value(names.indexOf(u"uidnext"_qs)).toUInt()};
}

class BenchSessions final : public ImapSessionFactory {
public:
    QCoro::Task<std::unique_ptr<ImapSession>> createSession(QString /*accountId*/) override
    {
        co_return std::make_unique<LibetpanImapSession>(m_config, m_settings);
    }

private:
    ImapConfig m_config{.email = kUser,
                        .imapHost = u"127.0.0.1"_qs,
                        .imapPort = env("OSTREL_TEST_IMAPS_PORT").toInt(),
                        .username = kUser,
                        .password = env("OSTREL_TEST_PASSWORD")};
    // Made once, as the app's factory does: loading the trust store per session would dominate.
    MailConnectionSettings m_settings{std::make_shared<const TlsPeerVerifier>(env("OSTREL_TEST_CA"))};
};

// Runs the pass, then counts what it stored.
QCoro::Task<int> syncPass(SyncService* sync, MessageStore* store)
{
    co_await sync->syncAccount(kUser);
    co_return int((co_await store->messagesFor(kUser, 100000)).size());
}

// One pass from a cursor just below the new messages, as the sync after they arrived would run.
double timeOurSync(const SyncCursorData& cursor, int expected)
{
    ImapSmtpProvider provider(kUser, std::make_shared<BenchSessions>());
    InMemoryMessageStore store;
    const ScreeningEngine screening;
    SyncService sync(store, provider, screening);
    auto saved = store.saveCursor(kUser, u"INBOX"_qs, cursor);  // completes at once in memory

    QElapsedTimer timer;
    timer.start();
    const int fetched = runToCompletion(syncPass(&sync, &store), kPassDeadline);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (fetched != expected) {
        std::fprintf(stderr, "fetched %d messages, expected %d\n", fetched, expected);
        std::exit(1);
    }
    return seconds;
}

double timeMbsync(const QTemporaryDir& work, int expected)
{
    const auto maildir = work.filePath(u"maildir"_qs);
    QDir(maildir).removeRecursively();
    QDir().mkpath(maildir);
    const auto config = work.filePath(u"mbsyncrc"_qs);
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QStringLiteral("IMAPAccount bench\nHost localhost\nPort %1\nUser %2\nPass %3\nSSLType IMAPS\n"
                              "CertificateFile %4\n\nIMAPStore remote\nAccount bench\n\n"
                              "MaildirStore local\nPath %5/\nInbox %5/INBOX\n\n"
                              "Channel inbox\nFar :remote:INBOX\nNear :local:INBOX\nSync Pull\nCreate Near\n"
                              "SyncState *\n")
                   .arg(env("OSTREL_TEST_IMAPS_PORT"), kUser, env("OSTREL_TEST_PASSWORD"), env("OSTREL_TEST_CA"),
                        maildir)
                   .toUtf8());
    file.close();
    QElapsedTimer timer;
    timer.start();
    run(u"mbsync"_qs, {u"-q"_qs, u"-c"_qs, config, u"inbox"_qs});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const auto pulled = QDir(maildir + u"/INBOX/new"_qs).entryList(QDir::Files).size()
        + QDir(maildir + u"/INBOX/cur"_qs).entryList(QDir::Files).size();
    if (pulled != expected) {
        std::fprintf(stderr, "mbsync pulled %lld messages, expected %d\n", static_cast<long long>(pulled), expected);
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchmark(int count, const QTemporaryDir& work)
{
    doveadm({u"expunge"_qs, u"-u"_qs, kUser, u"mailbox"_qs, u"*"_qs, u"all"_qs});
    const auto [uidValidity, uidNext] = inboxStatus();
    for (int index = 0; index < count; ++index) {
        doveadm({u"save"_qs, u"-u"_qs, kUser, u"-m"_qs, u"INBOX"_qs}, benchMessage(index));
    }
    const SyncCursorData cursor({{u"uidValidity"_qs, qint64(uidValidity)}, {u"highestUid"_qs, qint64(uidNext) - 1}});

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        ours.push_back(timeOurSync(cursor, count));
        theirs.push_back(timeMbsync(work, count));
    }
    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    std::printf("%4d new messages of 10 KB: sync pass %.3f s (%.1f ms per message), mbsync %.3f s, ratio %.1fx\n",
                count, ourMedian, ourMedian * 1000 / count, theirMedian, ourMedian / theirMedian);
}

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    std::printf("IMAP sync pass against the local Dovecot, median of %d runs (one connection per operation;\n"
                "mbsync pulls the same messages over one connection into a fresh Maildir):\n",
                ostrel::kRepetitions);
    for (const int count : {50, 500}) {
        ostrel::benchmark(count, work);
    }
    return 0;
}
