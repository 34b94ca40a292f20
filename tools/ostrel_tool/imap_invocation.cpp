#include "imap_invocation.h"

#include "core/errors/ostrel_exception.h"
#include "features/mail/data/store/sync_cursor_codec.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

namespace ostrel::tool {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The option's value as a whole number above zero.
int positiveNumber(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number <= 0) {
        throw UsageError("--" + utf8(option.names().constFirst()) + " needs a whole number above zero");
    }
    return number;
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw UsageError("cannot read " + utf8(path));
    }
    return file.readAll();
}

SyncCursorData cursorFrom(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    try {
        return decodeSyncCursor(text);
    } catch (const OstrelException& error) {
        throw UsageError("--cursor is not a sync cursor: " + utf8(error.text()));
    }
}

} // namespace

ImapInvocation parseImapInvocation(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption host(u"host"_qs, u"IMAP host"_qs, u"HOST"_qs);
    const QCommandLineOption port(u"port"_qs, u"IMAP port"_qs, u"PORT"_qs, u"993"_qs);
    const QCommandLineOption user(u"user"_qs, u"login name"_qs, u"USER"_qs);
    const QCommandLineOption email(u"email"_qs, u"mailbox address"_qs, u"ADDRESS"_qs);
    const QCommandLineOption smtpHost(u"smtp-host"_qs, u"SMTP host"_qs, u"HOST"_qs);
    const QCommandLineOption smtpPort(u"smtp-port"_qs, u"SMTP port"_qs, u"PORT"_qs, u"465"_qs);
    const QCommandLineOption ca(u"ca"_qs, u"extra CA file"_qs, u"FILE"_qs);
    const QCommandLineOption timeout(u"timeout"_qs, u"connection limit"_qs, u"SECONDS"_qs, u"20"_qs);
    const QCommandLineOption cursor(u"cursor"_qs, u"sync cursor"_qs, u"JSON"_qs);
    const QCommandLineOption to(u"to"_qs, u"recipient"_qs, u"ADDRESS"_qs);
    const QCommandLineOption cc(u"cc"_qs, u"copy"_qs, u"ADDRESS"_qs);
    const QCommandLineOption bcc(u"bcc"_qs, u"blind copy"_qs, u"ADDRESS"_qs);
    const QCommandLineOption subject(u"subject"_qs, u"subject"_qs, u"TEXT"_qs);
    const QCommandLineOption text(u"text"_qs, u"plain text"_qs, u"TEXT"_qs);
    const QCommandLineOption html(u"html"_qs, u"HTML body"_qs, u"HTML"_qs);
    const QCommandLineOption attach(u"attach"_qs, u"file to attach"_qs, u"FILE"_qs);
    parser.addOptions({host, port, user, email, smtpHost, smtpPort, ca, timeout, cursor, to, cc, bcc, subject, text,
                       html, attach});
    if (!parser.parse(QStringList{u"ostrel-tool"_qs} + arguments)) {
        throw UsageError(utf8(parser.errorText()));
    }
    const auto positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        throw UsageError("no imap command given");
    }
    if (!parser.isSet(host) || !parser.isSet(user)) {
        throw UsageError("--host and --user are required");
    }
    ImapInvocation invocation;
    invocation.verb = positional.constFirst();
    invocation.arguments = positional.mid(1);
    invocation.config = ImapConfig{
        .email = (parser.isSet(email) ? parser.value(email) : parser.value(user)).trimmed().toLower(),
        .imapHost = parser.value(host).trimmed(),
        .imapPort = positiveNumber(parser, port),
        .username = parser.value(user).trimmed(),
        .smtpPort = positiveNumber(parser, smtpPort),
    };
    if (parser.isSet(smtpHost)) {
        invocation.config.smtpHost = parser.value(smtpHost).trimmed();
    }
    if (parser.isSet(ca)) {
        invocation.caFile = parser.value(ca);
    }
    invocation.timeout = std::chrono::seconds(positiveNumber(parser, timeout));
    invocation.cursor = cursorFrom(parser.value(cursor));
    invocation.draft.to = parser.values(to);
    invocation.draft.cc = parser.values(cc);
    invocation.draft.bcc = parser.values(bcc);
    if (parser.isSet(subject)) {
        invocation.draft.subject = parser.value(subject);
    }
    invocation.draft.plainText = parser.value(text);
    if (parser.isSet(html)) {
        invocation.draft.html = parser.value(html);
    }
    for (const auto& path : parser.values(attach)) {
        invocation.draft.attachments.append({QFileInfo(path).fileName(), readWholeFile(path)});
    }
    return invocation;
}

QString imapOptionsHelp()
{
    return QStringLiteral(R"(options:
  --host HOST        IMAP server (TLS from the first byte)
  --port PORT        IMAP port (993)
  --user USER        login name
  --email ADDRESS    mailbox address and sender (the user name)
  --smtp-host HOST   SMTP server (the IMAP host)
  --smtp-port PORT   SMTP port (465)
  --ca FILE          also trust this CA certificate (PEM)
  --timeout SECONDS  connection limit (20)

The password is read from OSTREL_IMAP_PASSWORD, or else from the first line of
standard input. Message bodies are never printed, only their lengths.
)");
}

} // namespace ostrel::tool
