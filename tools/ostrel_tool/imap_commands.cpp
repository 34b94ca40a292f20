#include "imap_commands.h"

#include "core/json/iso_date_time.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/accounts/data/imap_connector.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/data/imap/libetpan_imap_session.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace ostrel::tool {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText = R"(usage: ostrel-tool imap <command> [arguments] --host HOST --user USER [options]

commands:
  check                         log in, select INBOX, print the connected account
  sync [--cursor JSON]          one sync pass: each new message as a JSON line, then the new cursor
  fetch UID                     one message as JSON
  attachment UID PART FILE      save the decoded attachment part to FILE
  mark-read UID | mark-unread UID | star UID | unstar UID
  delete UID | archive UID | spam UID
  restore MESSAGE-ID            move trashed messages with this Message-ID back to INBOX
  send --to ADDRESS [--cc …] [--bcc …] [--subject TEXT] [--text TEXT] [--html HTML] [--attach FILE …]

options:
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
)";

// Every session over the settings given on the command line.
class CommandLineSessions final : public ImapSessionFactory {
public:
    CommandLineSessions(ImapConfig config, MailConnectionSettings settings)
        : m_config(std::move(config))
        , m_settings(std::move(settings))
    {
    }

    QCoro::Task<std::unique_ptr<ImapSession>> createSession(QString /*accountId*/) override
    {
        co_return std::make_unique<LibetpanImapSession>(m_config, m_settings);
    }

private:
    ImapConfig m_config;
    MailConnectionSettings m_settings;
};

struct Invocation {
    QString command;
    QStringList arguments;
    ImapConfig config;
    std::optional<QString> caFile;
    std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout;
    QString cursor;
    DraftMessage draft;
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(utf8(*text)) : Json(nullptr);
}

Json textList(const QStringList& texts)
{
    auto list = Json::array();
    for (const auto& text : texts) {
        list.push_back(utf8(text));
    }
    return list;
}

Json messageJson(const MailMessage& message)
{
    auto attachments = Json::array();
    for (const auto& attachment : message.attachments) {
        attachments.push_back(Json{{"id", utf8(attachment.id)},
                                   {"filename", utf8(attachment.filename)},
                                   {"mimeType", optionalText(attachment.mimeType)},
                                   {"sizeBytes", attachment.sizeBytes}});
    }
    return Json{{"remoteId", utf8(message.remoteId)},
                {"fromAddress", utf8(message.fromAddress)},
                {"fromDisplay", optionalText(message.fromDisplay)},
                {"subject", optionalText(message.subject)},
                {"sentAt", message.sentAt ? Json(utf8(toIsoLocalText(*message.sentAt))) : Json(nullptr)},
                {"to", textList(message.to)},
                {"cc", textList(message.cc)},
                {"rfcMessageId", optionalText(message.rfcMessageId)},
                {"references", textList(message.references)},
                {"plainTextLength", message.plainText ? Json(message.plainText->size()) : Json(nullptr)},
                {"htmlLength", message.html ? Json(message.html->size()) : Json(nullptr)},
                {"attachments", attachments}};
}

Json cursorJson(const SyncCursorData& cursor)
{
    Json values = Json::object();
    for (const auto& [key, value] : cursor.values()) {
        if (std::holds_alternative<qint64>(value)) {
            values[utf8(key)] = std::get<qint64>(value);
        } else if (std::holds_alternative<QString>(value)) {
            values[utf8(key)] = utf8(std::get<QString>(value));
        } else {
            values[utf8(key)] = nullptr;
        }
    }
    return values;
}

SyncCursorData parseCursor(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    const auto json = Json::parse(utf8(text), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw std::invalid_argument("--cursor is not a JSON object");
    }
    SyncCursorData::Entries entries;
    for (const auto& [key, value] : json.items()) {
        CursorValue cursorValue;
        if (value.is_number_integer()) {
            cursorValue = value.get<qint64>();
        } else if (value.is_string()) {
            cursorValue = QString::fromStdString(value.get<std::string>());
        }
        entries.emplace_back(QString::fromStdString(key), cursorValue);
    }
    return SyncCursorData(std::move(entries));
}

void printLine(const Json& json)
{
    std::cout << json.dump() << '\n' << std::flush;
}

QString readPassword()
{
    auto fromEnvironment = qEnvironmentVariable("OSTREL_IMAP_PASSWORD");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    QTextStream input(stdin);
    return input.readLine();
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::invalid_argument("cannot read " + utf8(path));
    }
    return file.readAll();
}

// The option's value as a whole number above zero; says what is wrong otherwise.
std::optional<int> positiveNumber(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number <= 0) {
        std::cerr << "--" << utf8(option.names().first()) << " needs a whole number above zero\n";
        return std::nullopt;
    }
    return number;
}

std::optional<Invocation> parse(const QStringList& arguments)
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
        std::cerr << utf8(parser.errorText()) << '\n';
        return std::nullopt;
    }
    const auto positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.first() == u"help" || !parser.isSet(host) || !parser.isSet(user)) {
        return std::nullopt;
    }
    const auto imapPort = positiveNumber(parser, port);
    const auto smtpPortNumber = positiveNumber(parser, smtpPort);
    const auto timeoutSeconds = positiveNumber(parser, timeout);
    if (!imapPort || !smtpPortNumber || !timeoutSeconds) {
        return std::nullopt;
    }
    Invocation invocation;
    invocation.command = positional.first();
    invocation.arguments = positional.mid(1);
    invocation.config = ImapConfig{
        .email = (parser.isSet(email) ? parser.value(email) : parser.value(user)).trimmed().toLower(),
        .imapHost = parser.value(host).trimmed(),
        .imapPort = *imapPort,
        .username = parser.value(user).trimmed(),
        .smtpPort = *smtpPortNumber,
    };
    if (parser.isSet(smtpHost)) {
        invocation.config.smtpHost = parser.value(smtpHost).trimmed();
    }
    if (parser.isSet(ca)) {
        invocation.caFile = parser.value(ca);
    }
    invocation.timeout = std::chrono::seconds(*timeoutSeconds);
    invocation.cursor = parser.value(cursor);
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

QCoro::Task<void> synchronizeAndFetch(ImapSmtpProvider* provider, QString cursorText)
{
    auto pass = provider->synchronize(parseCursor(cursorText));
    const auto result = co_await std::move(pass);
    for (const auto& id : result.newIds) {
        printLine(messageJson(co_await provider->fetchMessage(id)));
    }
    printLine(Json{{"cursor", cursorJson(result.cursor)},
                   {"reset", result.reset},
                   {"newIds", textList(result.newIds)},
                   {"deletedIds", textList(result.deletedIds)}});
}

QCoro::Task<void> printMessage(ImapSmtpProvider* provider, QString uid)
{
    printLine(messageJson(co_await provider->fetchMessage(uid)));
}

QCoro::Task<void> saveAttachment(ImapSmtpProvider* provider, QString uid, QString part, QString path)
{
    const auto content = co_await provider->downloadAttachment(uid, part);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        throw std::runtime_error("cannot write " + utf8(path));
    }
    printLine(Json{{"file", utf8(path)}, {"bytes", content.size()}});
}

QCoro::Task<void> checkAccount(Invocation invocation)
{
    // Writes go nowhere beyond this run: checking an account must not touch
    // the user's real key store.
    InMemorySecretVault vault;
    ImapConnector connector(vault, invocation.caFile, invocation.timeout);
    const auto account = co_await connector.connectImap(invocation.config);
    printLine(Json{{"email", utf8(account.email)}, {"providerType", utf8(account.providerType)}});
}

// A missing positional argument, or nothing for an unknown command.
std::optional<QCoro::Task<void>> operationFor(const Invocation& invocation, ImapSmtpProvider* provider)
{
    const auto& command = invocation.command;
    const auto& arguments = invocation.arguments;
    const auto first = arguments.value(0);
    static const QHash<QString, int> byUid{{u"mark-read"_qs, 0}, {u"mark-unread"_qs, 1}, {u"star"_qs, 2},
                                           {u"unstar"_qs, 3},    {u"delete"_qs, 4},      {u"archive"_qs, 5},
                                           {u"spam"_qs, 6}};
    if (command == u"check") {
        return checkAccount(invocation);
    }
    if (command == u"sync") {
        return synchronizeAndFetch(provider, invocation.cursor);
    }
    if (command == u"send") {
        return provider->send(invocation.draft);
    }
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    if (command == u"fetch") {
        return printMessage(provider, first);
    }
    if (command == u"attachment" && arguments.size() == 3) {
        return saveAttachment(provider, first, arguments[1], arguments[2]);
    }
    if (command == u"restore") {
        return provider->restoreToInbox(QString(), u"TRASH"_qs, first);
    }
    switch (byUid.value(command, -1)) {
    case 0:
        return provider->markRead(first, true);
    case 1:
        return provider->markRead(first, false);
    case 2:
        return provider->setStarred(first, true);
    case 3:
        return provider->setStarred(first, false);
    case 4:
        return provider->deleteMessage(first);
    case 5:
        return provider->move(first, u"ARCHIVE"_qs);
    case 6:
        return provider->markSpam(first);
    default:
        return std::nullopt;
    }
}

QCoro::Task<void> finish(QCoro::Task<void> work, int* exitCode, QEventLoop* loop)
{
    try {
        co_await std::move(work);
        *exitCode = 0;
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        *exitCode = kFailed;
    }
    loop->quit();
}

} // namespace

int runImapCommand(const QStringList& arguments)
{
    std::optional<Invocation> invocation;
    try {
        invocation = parse(arguments);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return kUsage;
    }
    if (!invocation) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    invocation->config.password = readPassword();

    MailConnectionSettings settings{std::make_shared<const TlsPeerVerifier>(invocation->caFile), invocation->timeout};
    ImapSmtpProvider provider(invocation->config.email,
                              std::make_shared<CommandLineSessions>(invocation->config, settings));
    auto work = operationFor(*invocation, &provider);
    if (!work) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    int exitCode = kFailed;
    QEventLoop loop;
    auto done = finish(std::move(*work), &exitCode, &loop);
    if (!done.isReady()) {
        loop.exec();
    }
    return exitCode;
}

Subcommand imapCommand()
{
    return {QStringLiteral("imap"), QStringLiteral("<command> [arguments] --host HOST --user USER [options]"),
            QStringLiteral("checks, syncs, changes and sends mail of an IMAP account (ostrel-tool imap help)"),
            [](const QStringList& arguments, Console&) { return runImapCommand(arguments); }};
}

} // namespace ostrel::tool
