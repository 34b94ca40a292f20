#include "support/mail_servers.h"

#include "support/test_certificates.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace ostrel::testing {

QString mailEnv(const char* name)
{
    auto value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        ADD_FAILURE() << name << " is not set: run the suite through scripts/with-mail-servers.sh";
    }
    return value;
}

QString testAddress(const QString& user)
{
    return user + QStringLiteral("@example.test");
}

ImapConfig testImapConfig(const QString& user)
{
    return ImapConfig{
        .email = testAddress(user),
        .imapHost = QStringLiteral("127.0.0.1"),
        .imapPort = mailEnv("OSTREL_TEST_IMAPS_PORT").toInt(),
        .username = testAddress(user),
        .password = mailEnv("OSTREL_TEST_PASSWORD"),
        .smtpPort = mailEnv("OSTREL_TEST_RECORDER_PORT").toInt(),
    };
}

MailConnectionSettings testConnectionSettings(std::chrono::seconds timeout)
{
    return settingsTrustingTestCa(timeout);
}

QByteArray Dovecot::doveadm(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral("doveadm"), QStringList{u"-c"_qs, mailEnv("OSTREL_TEST_DOVECOT_CONF")} + arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << "doveadm " << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void Dovecot::save(const QString& user, const QByteArray& message, const QString& mailbox)
{
    doveadm({u"save"_qs, u"-u"_qs, testAddress(user), u"-m"_qs, mailbox}, message);
}

QList<ServerMessage> Dovecot::messages(const QString& user)
{
    const auto output = doveadm(
        {u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, testAddress(user), u"mailbox uid flags hdr.message-id"_qs, u"all"_qs});
    QList<ServerMessage> found;
    const auto lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const auto fields = lines[index].split(u'\t');
        if (fields.size() < 4) {
            continue;
        }
        QStringList flags = fields[2].split(u' ', Qt::SkipEmptyParts);
        flags.removeAll(u"\\Recent"_qs);
        flags.sort();
        found.append(ServerMessage{fields[0], fields[1].toUInt(), flags, fields[3].trimmed()});
    }
    return found;
}

ServerMessage Dovecot::find(const QString& user, const QString& messageId)
{
    for (const auto& message : messages(user)) {
        if (message.messageId == messageId) {
            return message;
        }
    }
    return {};
}

QByteArray Dovecot::messageText(const QString& user, const QString& mailbox, quint32 uid)
{
    auto text = doveadm({u"fetch"_qs, u"-u"_qs, testAddress(user), u"text"_qs, u"mailbox"_qs, mailbox, u"uid"_qs,
                         QString::number(uid)});
    // The pager format starts with "text:\n" and ends with a form feed.
    if (text.startsWith("text:\n")) {
        text.remove(0, 6);
    }
    const auto end = text.lastIndexOf('\f');
    return end < 0 ? text : text.left(end);
}

ImapInboxStatus Dovecot::inboxStatus(const QString& user)
{
    const auto lines = QString::fromUtf8(doveadm({u"-f"_qs, u"tab"_qs, u"mailbox"_qs, u"status"_qs, u"-u"_qs,
                                                  testAddress(user), u"uidvalidity uidnext"_qs, u"INBOX"_qs}))
                           .split(u'\n', Qt::SkipEmptyParts);
    const auto names = lines.value(0).split(u'\t');
    const auto values = lines.value(1).split(u'\t');
    return ImapInboxStatus{.uidValidity = values.value(names.indexOf(u"uidvalidity"_qs)).toUInt(),
                           .uidNext = values.value(names.indexOf(u"uidnext"_qs)).toUInt()};
}

void Dovecot::wipe(const QString& user)
{
    doveadm({u"expunge"_qs, u"-u"_qs, testAddress(user), u"mailbox"_qs, u"*"_qs, u"all"_qs});
}

namespace {

QString rawlogDirectory(const QString& user)
{
    return mailEnv("OSTREL_TEST_MAIL_DIR") + QStringLiteral("/rawlog/") + testAddress(user);
}

} // namespace

void Dovecot::startCommandLog(const QString& user)
{
    const auto directory = rawlogDirectory(user);
    QDir().mkpath(directory);
    // Dovecot writes the log as the mail user.
    QProcess::execute(u"chown"_qs, {u"nobody:nogroup"_qs, directory});
}

namespace {

QStringList loggedCommands(const QDir& directory)
{
    QStringList commands;
    for (const auto& name : directory.entryList({u"*.in"_qs}, QDir::Files, QDir::Name)) {
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "<time> <tag> <command…>"
        for (const auto& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            commands.append(line.section(u' ', 2).trimmed());
        }
    }
    return commands;
}

} // namespace

QStringList Dovecot::takeCommands(const QString& user, int sessions)
{
    QDir directory(rawlogDirectory(user));
    const bool complete = waitForChangesIn(directory.path(), [&] {
        return loggedCommands(directory).count(u"LOGOUT"_qs) >= sessions;
    });
    EXPECT_TRUE(complete) << "the command log of " << user.toStdString() << " never showed " << sessions
                          << " finished sessions";
    auto commands = loggedCommands(directory);
    for (const auto& name : directory.entryList(QDir::Files)) {
        directory.remove(name);
    }
    return commands;
}

QString Dovecot::inboxArrivalDirectory(const QString& user)
{
    return mailEnv("OSTREL_TEST_MAIL_DIR") + QStringLiteral("/mail/") + testAddress(user);
}

bool waitForChangesIn(const QString& directory, const std::function<bool()>& done)
{
    QFileSystemWatcher watcher;
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
    guard.start(std::chrono::minutes(1));
    while (!done()) {
        if (!guard.isActive()) {
            return false;
        }
        // Files are watched too (a log grows in place), and the directories
        // one level down (Maildir's new/ and cur/).
        QStringList paths{directory};
        for (const auto& entry : QDir(directory).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            paths.append(entry.filePath());
        }
        watcher.addPaths(paths);
        if (done()) {
            break;
        }
        loop.exec();
    }
    return true;
}

QByteArray testMessage(const QString& subject, const QString& messageId)
{
    return QStringLiteral("From: Sender <sender@example.test>\r\nTo: someone@example.test\r\nSubject: %1\r\n"
                          "Message-ID: %2\r\nDate: Tue, 03 Mar 2026 09:05:00 +0100\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\nBody of %1\r\n")
        .arg(subject, messageId)
        .toUtf8();
}

QList<QJsonObject> recordedMessages()
{
    QFile log(mailEnv("OSTREL_TEST_RECORDER_LOG"));
    QList<QJsonObject> records;
    if (!log.open(QIODevice::ReadOnly)) {
        return records;
    }
    for (const auto& line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            records.append(QJsonDocument::fromJson(line).object());
        }
    }
    return records;
}

QByteArray recordedData(const QJsonObject& message)
{
    return QByteArray::fromBase64(message.value(u"data"_qs).toString().toLatin1());
}

void clearRecordedMessages()
{
    QFile::resize(mailEnv("OSTREL_TEST_RECORDER_LOG"), 0);
}

} // namespace ostrel::testing
