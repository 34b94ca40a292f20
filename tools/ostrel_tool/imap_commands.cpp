#include "imap_commands.h"

#include "core/async/run_to_completion.h"
#include "core/errors/ostrel_exception.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/accounts/data/imap_connector.h"
#include "features/mail/data/imap/imap_smtp_provider.h"
#include "features/mail/data/imap/libetpan_imap_session.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "imap_invocation.h"
#include "imap_json.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel::tool {

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
// A safety net above the connection limit: a sync pass fetches every new
// message over a connection of its own.
constexpr std::chrono::minutes kDeadline{10};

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

// What a verb works with. The provider and the console outlive the run.
struct ImapRun {
    ImapInvocation invocation;
    std::shared_ptr<ImapSmtpProvider> provider;
    Console* console;

    const QString& argument(int index) const { return invocation.arguments.at(index); }
    void print(const QString& line) const
    {
        console->out << line << '\n';
        console->out.flush();
    }
};

struct ImapVerb {
    QString name;
    QStringList arguments;
    QString summary;
    std::function<QCoro::Task<void>(const ImapRun&)> run;
};

QCoro::Task<void> checkAccount(ImapRun run)
{
    // Writes go nowhere beyond this run: checking an account must not touch
    // the user's real key store.
    ImapConnector connector(std::make_shared<InMemorySecretVault>(), run.invocation.caFile, run.invocation.timeout);
    const auto account = co_await connector.connectImap(run.invocation.config);
    run.print(accountLine(account));
}

QCoro::Task<void> synchronizeAndFetch(ImapRun run)
{
    auto pass = run.provider->synchronize(run.invocation.cursor);
    const auto result = co_await std::move(pass);
    for (const auto& id : result.newIds) {
        run.print(messageLine(co_await run.provider->fetchMessage(id)));
    }
    run.print(syncResultLine(result));
}

QCoro::Task<void> printMessage(ImapRun run)
{
    run.print(messageLine(co_await run.provider->fetchMessage(run.argument(0))));
}

QCoro::Task<void> saveAttachment(ImapRun run)
{
    const auto content = co_await run.provider->downloadAttachment(run.argument(0), run.argument(1));
    const auto& path = run.argument(2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        throw OstrelException(QStringLiteral("cannot write %1").arg(path));
    }
    run.print(savedFileLine(path, content.size()));
}

const std::vector<ImapVerb>& verbs()
{
    const QStringList uid{u"UID"_qs};
    static const std::vector<ImapVerb> table{
        {u"check"_qs, {}, u"log in, select INBOX, print the connected account"_qs, checkAccount},
        {u"sync"_qs, {}, u"one sync pass (--cursor JSON to continue): each new message, then the cursor"_qs,
         synchronizeAndFetch},
        {u"fetch"_qs, uid, u"one message as JSON"_qs, printMessage},
        {u"attachment"_qs, {u"UID"_qs, u"PART"_qs, u"FILE"_qs}, u"save the decoded attachment part to FILE"_qs,
         saveAttachment},
        {u"mark-read"_qs, uid, u"set \\Seen"_qs,
         [](const ImapRun& run) { return run.provider->markRead(run.argument(0), true); }},
        {u"mark-unread"_qs, uid, u"clear \\Seen"_qs,
         [](const ImapRun& run) { return run.provider->markRead(run.argument(0), false); }},
        {u"star"_qs, uid, u"set \\Flagged"_qs,
         [](const ImapRun& run) { return run.provider->setStarred(run.argument(0), true); }},
        {u"unstar"_qs, uid, u"clear \\Flagged"_qs,
         [](const ImapRun& run) { return run.provider->setStarred(run.argument(0), false); }},
        {u"delete"_qs, uid, u"move to the trash"_qs,
         [](const ImapRun& run) { return run.provider->deleteMessage(run.argument(0)); }},
        {u"archive"_qs, uid, u"archive (IMAP: the trash)"_qs,
         [](const ImapRun& run) { return run.provider->move(run.argument(0), folders::archive); }},
        {u"spam"_qs, uid, u"move to junk"_qs,
         [](const ImapRun& run) { return run.provider->markSpam(run.argument(0)); }},
        {u"restore"_qs, {u"MESSAGE-ID"_qs}, u"move trashed messages with this Message-ID back to INBOX"_qs,
         [](const ImapRun& run) { return run.provider->restoreToInbox(QString(), folders::trash, run.argument(0)); }},
        {u"send"_qs,
         {},
         u"send from --email: --to ADDRESS [--cc|--bcc …] [--subject|--text|--html …] [--attach FILE …]"_qs,
         [](const ImapRun& run) { return run.provider->send(run.invocation.draft); }},
    };
    return table;
}

QString usage()
{
    QString text = u"usage: ostrel-tool imap <command> [arguments] --host HOST --user USER [options]\n\ncommands:\n"_qs;
    for (const auto& verb : verbs()) {
        const auto synopsis = (QStringList{verb.name} + verb.arguments).join(u' ');
        text += u"  "_qs + synopsis.leftJustified(28) + u' ' + verb.summary + u'\n';
    }
    return text + u'\n' + imapOptionsHelp();
}

const ImapVerb& verbOf(const ImapInvocation& invocation)
{
    const auto& table = verbs();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const ImapVerb& verb) { return verb.name == invocation.verb; });
    if (found == table.end()) {
        throw UsageError("unknown imap command \"" + invocation.verb.toStdString() + "\"");
    }
    if (invocation.arguments.size() != found->arguments.size()) {
        const auto takes = found->arguments.isEmpty() ? u"no arguments"_qs : found->arguments.join(u' ');
        throw UsageError("imap " + found->name.toStdString() + " takes " + takes.toStdString());
    }
    return *found;
}

QString readPassword(Console& console)
{
    auto fromEnvironment = qEnvironmentVariable("OSTREL_IMAP_PASSWORD");
    return fromEnvironment.isEmpty() ? console.in.readLine() : fromEnvironment;
}

int run(const QStringList& arguments, Console& console)
{
    if (arguments.value(0) == u"help") {
        console.err << usage();
        return kUsage;
    }
    ImapRun imap{.console = &console};
    const ImapVerb* verb = nullptr;
    try {
        imap.invocation = parseImapInvocation(arguments);
        verb = &verbOf(imap.invocation);
    } catch (const UsageError& error) {
        console.err << "ostrel-tool: " << error.what() << "\n\n" << usage();
        return kUsage;
    }
    auto& config = imap.invocation.config;
    config.password = readPassword(console);
    const MailConnectionSettings settings{std::make_shared<const TlsPeerVerifier>(imap.invocation.caFile),
                                          imap.invocation.timeout};
    imap.provider = std::make_shared<ImapSmtpProvider>(
        config.email, std::make_shared<CommandLineSessions>(config, settings));
    try {
        runToCompletion(verb->run(imap), kDeadline);
        return 0;
    } catch (const OstrelException& error) {
        console.err << "ostrel-tool: " << error.text() << '\n';
        return kFailed;
    }
}

} // namespace

Subcommand imapCommand()
{
    return {QStringLiteral("imap"), QStringLiteral("<command> [arguments] --host HOST --user USER [options]"),
            QStringLiteral("checks, syncs, changes and sends mail of an IMAP account (ostrel-tool imap help)"), run};
}

} // namespace ostrel::tool
