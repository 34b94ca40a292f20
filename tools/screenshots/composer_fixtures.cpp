#include "composer_fixtures.h"

#include "core/async/run_to_completion.h"
#include "core/net/http_client.h"
#include "core/storage/in_memory_secret_vault.h"
#include "features/composer/presentation/composer_form.h"
#include "features/composer/presentation/composer_sheet.h"
#include "features/composer/presentation/drafts_screen.h"
#include "features/composer/presentation/new_writing_action_dialog.h"
#include "features/composer/presentation/send_questions.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/platform/presentation/platform_compose_actions.h"
#include "inbox_fixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace ostrel {

namespace {

const QString kSecondAccount = QStringLiteral("ann.lee@work.example");
const QString kSignature = QStringLiteral("<b>Ann Lee</b><br>Product designer, Northwind");

// A local model server on a free loopback port that answers every request
// with the same short rewrite, streamed as Ollama does.
class CannedLocalModel : public QTcpServer {
public:
    explicit CannedLocalModel(QObject* parent)
        : QTcpServer(parent)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    const QByteArray body = R"({"response":"Hi Tom,\n\nThanks for organising Saturday. I'd love to )"
                                            R"(join the ridge trail; count me in for the 8:00 start.\n\nAnn","done":)"
                                            R"(false})"
                                            "\n"
                                            R"({"response":"","done":true})"
                                            "\n";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

ComposerSheet::Dependencies servicesFor(const InboxContext& context, QObject* owner)
{
    auto http = std::make_shared<HttpClient>();
    auto secrets = std::make_shared<InMemorySecretVault>();
    auto clock = std::make_shared<SystemClock>();
    // Nothing listens there: the fixtures run signed out.
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:9"));
    auto platform = std::make_shared<PlatformApi>(http, nowhere);
    auto session = std::make_shared<SessionController>(platform, secrets, clock);
    auto aiSettings = std::make_shared<AiSettingsController>(secrets);
    auto* model = new CannedLocalModel(owner);
    runToCompletion(
        aiSettings->setLocalEndpoint(QStringLiteral("llama3.2"), model->endpoint()), std::chrono::seconds(5));
    runToCompletion(aiSettings->setMode(AiProviderMode::local), std::chrono::seconds(5));
    return ComposerSheet::Dependencies{
        .mail = context.mail,
        .queries = context.queries,
        .session = session,
        .ai =
            WritingAssistant::Dependencies{
                .intelligence = std::make_shared<IntelligenceApi>(http, nowhere),
                .aiSettings = aiSettings,
                .localModel = [http](const QString& endpoint) {
                    return std::make_shared<OllamaLocalProvider>(http, endpoint);
                },
            },
        .actions = std::make_shared<PlatformComposeActions>(platform, session),
        .clock = clock,
        .pickFiles = [](QWidget*) { return QStringList(); },
    };
}

// A document of `name` to attach, in a folder that lasts while the tool runs.
QString documentFile(const QString& name)
{
    static const QTemporaryDir documents;
    const QString path = QDir(documents.path()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("fixture");
    }
    return path;
}

ReplySeed replyToTom()
{
    return ReplySeed {
        .kind = DraftKind::reply,
        .accountId = QStringLiteral("ann@example.com"),
        .to = {QStringLiteral("tom@hikingclub.org")},
        .cc = {},
        .subject = QStringLiteral("Re: Saturday hike: ridge trail or lake loop?"),
        .quoted = QStringLiteral("On 2026-12-14 at 18:20, Tom Becker <tom@hikingclub.org> wrote:\n> Ridge trail or "
                                 "lake loop this Saturday? Vote by Thursday.\n> Tom"),
        .inReplyTo = QStringLiteral("4"),
        .threadRemoteId = QStringLiteral("4"),
        .rfcInReplyTo = std::nullopt,
        .rfcReferences = {},
        .forwardOf = std::nullopt,
    };
}

} // namespace

QWidget* makeComposerFixture(ComposerFixture fixture)
{
    auto context = fixtureContext({kSecondAccount});
    runToCompletion(context.mail->setSignature(kSecondAccount, kSignature), std::chrono::seconds(5));
    auto* shell = inShell(new InboxScreen(context));
    auto services = servicesFor(context, shell);
    QTimer::singleShot(60, shell, [shell, services, fixture] {
        const bool reply = fixture == ComposerFixture::replyWithSuggestion;
        auto* sheet
            = ComposerSheet::open(shell, services, std::nullopt, reply ? std::optional(replyToTom()) : std::nullopt);
        auto& form = *sheet->form();
        if (fixture == ComposerFixture::newMessage) {
            form.from()->setCurrentIndex(1);
            Q_EMIT form.from()->activated(1);
        }
        if (reply) {
            form.body()->setPlainText(QStringLiteral("count me in for ridge trail, 8 works\n\n") + replyToTom().quoted);
            form.improve()->click();
            return;
        }
        form.subject()->setText(QStringLiteral("Notes from Tuesday's design review"));
        form.body()->setPlainText(QStringLiteral("Hi all,\n\nAttached are the notes and the revised flows. The open "
                                                 "questions are on page 3; comments by Friday, please.\n\nThanks!"));
        if (fixture == ComposerFixture::sendError) {
            sheet->send();
            return;
        }
        form.to()->setText(QStringLiteral("design-team@northwind.example"));
        form.ccButton()->click();
        form.cc()->setText(QStringLiteral("maria@northwind.example"));
        sheet->addAttachments({documentFile(QStringLiteral("design-review-notes.pdf")),
            documentFile(QStringLiteral("checkout-flow-v3.fig"))});
    });
    return shell;
}

QWidget* makeDraftsFixture()
{
    auto context = fixtureContext();
    const QDateTime now = QDateTime::currentDateTime();
    const auto draft = [&](const QString& id, const QString& status, std::optional<QString> subject, QStringList to,
                           const QString& body, int minutesOld) {
        LocalDraft made;
        made.id = id;
        made.accountId = QStringLiteral("ann@example.com");
        made.status = status;
        made.subject = std::move(subject);
        made.to = std::move(to);
        made.body = body;
        made.updatedAt = now.addSecs(-60 * minutesOld);
        return made;
    };
    QList<LocalDraft> drafts = {
        draft(QStringLiteral("d1"), draft_statuses::outbox, QStringLiteral("Re: Your December invoice is ready"),
            {QStringLiteral("billing@cloudhost.io")}, QStringLiteral("Paid today, thanks for the reminder."), 3),
        draft(QStringLiteral("d2"), draft_statuses::outbox, QStringLiteral("Saturday hike"),
            {QStringLiteral("tom@hikingclub.org"), QStringLiteral("lena@hikingclub.org")},
            QStringLiteral("Count me in for the ridge trail."), 20),
        draft(QStringLiteral("d6"), draft_statuses::sending, QStringLiteral("Tickets for Friday"),
            {QStringLiteral("sam@example.com")}, QStringLiteral("Two seats, row F."), 1),
        draft(QStringLiteral("d7"), draft_statuses::notSent, QStringLiteral("Invitation: board review"),
            {QStringLiteral("board@northwind.example")}, QStringLiteral("Agenda attached."), 40),
        draft(QStringLiteral("d8"), draft_statuses::unconfirmed, QStringLiteral("Signed lease"),
            {QStringLiteral("office@harbourlets.example")}, QStringLiteral("Signed copy attached."), 50),
        draft(QStringLiteral("d3"), draft_statuses::draft, QStringLiteral("Quarterly plan, first cut"),
            {QStringLiteral("maria@northwind.example")},
            QStringLiteral("\n\nHere is where I landed on the roadmap for the next quarter."), 65),
        draft(QStringLiteral("d4"), draft_statuses::draft, std::nullopt, {},
            QStringLiteral("Ideas for the team offsite: a cooking class, the climbing gym, or a day on the lake."),
            60 * 26),
        draft(QStringLiteral("d5"), draft_statuses::draft, QStringLiteral("Thank you!"), {}, QString(), 60 * 50),
    };
    // The first was just sent and can still be undone; the second waits for a
    // connection; the fourth was refused and the fifth may have gone.
    drafts.first().sendAfter = now.addSecs(8);
    drafts[3].failure = QStringLiteral("550 5.1.1 <board@northwind.example>: Recipient address rejected");
    for (const auto& made : drafts) {
        runToCompletion(context.mail->saveEditorDraft(made), std::chrono::seconds(5));
    }
    return inShell(new DraftsScreen(context.mail, context.queries, context.clock, [](const LocalDraft&) { return nullptr; }),
        QStringLiteral("/drafts"));
}

QWidget* makeMissingAttachmentQuestionFixture()
{
    return confirmationDialog(missingAttachmentQuestion());
}

QWidget* makeOversizeQuestionFixture()
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    return confirmationDialog(oversizeQuestion(31 * kMegabyte, QStringLiteral("ann@example.com"), 25 * kMegabyte));
}

QWidget* makeNewWritingActionDialogFixture()
{
    auto* dialog = new NewWritingActionDialog([](QString, QString) -> QCoro::Task<ComposeActionSpec> {
        throw std::runtime_error("not saved in a screenshot");
    });
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    return dialog;
}

} // namespace ostrel
