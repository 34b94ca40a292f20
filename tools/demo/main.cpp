// The app on a throw-away profile, connected to the local test mail servers:
//   ostrel-demo --data DIR --ca CA.crt --imap-port N --smtp-port N
//               --password P --account ADDRESS... [--accept-senders FILE]
//               [--ready-file PATH]
// It opens the window at once, connects each account that the profile does
// not know yet (the first sync fills the inbox), and accepts the senders
// listed in FILE before that sync so that known people skip screening. When
// the mail is in, it writes PATH (the screenshot script waits for it).
#include "app/object_graph.h"
#include "app/ostrel_app.h"
#include "features/screening/domain/screening_engine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPalette>
#include <QTextStream>

#include <QCoro/QCoroTask>

namespace {

using namespace ostrel;

struct DemoProfile {
    QString dataDirectory;
    QString caFile;
    int imapPort = 0;
    int smtpPort = 0;
    QString password;
    QStringList accounts;
    QStringList acceptedSenders;
    QString readyFile;
};

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<DemoProfile> parse(const QApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ostrel on a demo profile against local mail servers."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Profile directory."), QStringLiteral("DIR"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("CA of the test servers."), QStringLiteral("FILE"));
    const QCommandLineOption imap(QStringLiteral("imap-port"), QStringLiteral("IMAPS port."), QStringLiteral("N"));
    const QCommandLineOption smtp(QStringLiteral("smtp-port"), QStringLiteral("SMTPS port."), QStringLiteral("N"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Account password."),
                                      QStringLiteral("P"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Account address (repeatable)."),
                                     QStringLiteral("ADDRESS"));
    const QCommandLineOption accept(QStringLiteral("accept-senders"), QStringLiteral("Senders to accept, one per line."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption ready(QStringLiteral("ready-file"), QStringLiteral("Written once the mail is in."),
                                   QStringLiteral("PATH"));
    parser.addOptions({data, ca, imap, smtp, password, account, accept, ready});
    parser.process(application);
    if (!parser.isSet(data) || !parser.isSet(ca) || !parser.isSet(imap) || !parser.isSet(smtp)
        || !parser.isSet(password) || !parser.isSet(account)) {
        QTextStream(stderr) << "ostrel-demo: --data, --ca, --imap-port, --smtp-port, --password and --account are "
                               "required\n";
        return std::nullopt;
    }
    return DemoProfile{
        .dataDirectory = parser.value(data),
        .caFile = parser.value(ca),
        .imapPort = parser.value(imap).toInt(),
        .smtpPort = parser.value(smtp).toInt(),
        .password = parser.value(password),
        .accounts = parser.values(account),
        .acceptedSenders = linesOf(parser.value(accept)),
        .readyFile = parser.value(ready),
    };
}

// `graph` lives in main() for the whole run, longer than this task.
QCoro::Task<void> connectAccounts(ObjectGraph* graph, DemoProfile profile)
{
    auto store = co_await graph->messageStore();
    const QStringList known = co_await store->accountIds();
    for (const auto& address : profile.accounts) {
        if (known.contains(address)) {
            continue;
        }
        for (const auto& sender : profile.acceptedSenders) {
            const SenderRule rule{.ruleType = RuleType::address,
                                  .normalizedValue = ScreeningEngine::normalizeAddress(sender),
                                  .action = SenderAction::accept,
                                  .priority = 0};
            co_await store->saveSenderRule(address, rule);
        }
        ImapConfig config{
            .email = address,
            .imapHost = QStringLiteral("127.0.0.1"),
            .imapPort = profile.imapPort,
            .username = address,
            .password = profile.password,
            .smtpHost = QStringLiteral("127.0.0.1"),
            .smtpPort = profile.smtpPort,
        };
        co_await graph->mail()->connectImap(std::move(config));
    }
    if (const auto& error = graph->mail()->state().value().error) {
        QTextStream(stderr) << "ostrel-demo: " << *error << '\n';
    }
    if (!profile.readyFile.isEmpty()) {
        QFile ready(profile.readyFile);
        if (!ready.open(QIODevice::WriteOnly)) {
            QTextStream(stderr) << "ostrel-demo: cannot write " << profile.readyFile << '\n';
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    const auto profile = parse(application);
    if (!profile) {
        return 2;
    }
    ObjectGraphSettings settings = ObjectGraphSettings::standard();
    settings.dataDirectory = profile->dataDirectory;
    settings.extraCaFile = profile->caFile;
    settings.secureStoreService = QStringLiteral("email.ostrel.demo");

    const bool systemIsDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    ObjectGraph graph(settings);
    OstrelApp window(graph, systemIsDark);
    window.show();
    auto connecting = connectAccounts(&graph, *profile);
    return QApplication::exec();
}
