#include "inbox_fixtures.h"

#include "mail_fixtures.h"

#include "core/async/run_to_completion.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/presentation/engine/message_store_source.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/mail/presentation/inbox/narrow_inbox.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/shell/presentation/account_identity.h"
#include "features/shell/presentation/adaptive_shell.h"

#include "offline_mail_connections.h"

#include <QCoro/QCoroTask>
#include <QDir>


namespace ostrel {

namespace {

const QString kAccount = QStringLiteral("ann@example.com");
const QString kHostileId = QStringLiteral("hostile");

const QString kNewsletterHtml = QStringLiteral(
    "<h2>This week in small tools</h2><img src=\"https://tracker.example/pixel.gif\" width=1 height=1>"
    "<p>Three editors that start in under 50 ms, a terminal that renders ligatures, and a note on "
    "<a href=\"https://weeklybyte.example/keyboard\">keyboard-first design</a>.</p>"
    "<img src=\"https://cdn.example/banner.jpg\"><p>Thanks for reading, and see you next Friday.</p>");

// Mail made to reach past the window: tags and a right-to-left override in
// its subject and sender, a link that shows one bank and leads elsewhere,
// and a program posing as a PDF.
QCoro::Task<void> seedHostile(std::shared_ptr<MessageStore> store, QDateTime now)
{
    StoredMessage message;
    message.accountId = kAccount;
    message.remoteId = kHostileId;
    message.threadId = kHostileId;
    message.fromAddress = QStringLiteral("support@real-bank.example.evil.example");
    message.fromDisplay = QStringLiteral("<b>Real Bank</b> Support <img src=\"/etc/hostname\">");
    message.subject = QStringLiteral("<img src=\"file:///etc/passwd\">Your statement &lt;urgent&gt; invoice\u202Efdp.exe");
    message.preview = QStringLiteral("Please confirm your details today.");
    message.sentAt = now.addSecs(-600);
    message.screeningState = QStringLiteral("accepted");
    co_await store->upsertMessage(message);
    co_await store->saveBody(kAccount, kHostileId, std::nullopt,
                             QStringLiteral("<p>Please confirm your details at "
                                            "<a href=\"https://evil.example/login\">https://real-bank.example/login</a> "
                                            "today.</p><p><img src=\"/etc/hostname\"><img src=\"statement.png\"></p>"));
    const QList<MailAttachment> attachments = {
        {QStringLiteral("1"), QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("application/pdf"), 48213},
        {QStringLiteral("2"), QStringLiteral("<b>statement</b>.pdf"), QStringLiteral("application/pdf"), 20480},
    };
    co_await store->saveAttachments(kAccount, kHostileId, attachments);
}

QCoro::Task<void> seed(std::shared_ptr<MessageStore> store, QStringList moreAccounts)
{
    const QDateTime now = QDateTime::currentDateTime();
    co_await store->registerAccount(kAccount, QStringLiteral("imap_smtp"));
    for (const auto& account : moreAccounts) {
        co_await store->registerAccount(account, QStringLiteral("imap_smtp"));
    }
    auto inbox = fixtureInbox(now);
    inbox.append(fixtureStrangers(now));
    for (const auto& message : inbox) {
        co_await store->upsertMessage(message);
        co_await store->saveBody(kAccount, message.remoteId,
                                 message.preview.value_or(QString()) + QStringLiteral("\n\nBest,\n")
                                     + message.fromDisplay.value_or(message.fromAddress),
                                 std::nullopt);
    }
    co_await store->saveBody(kAccount, QStringLiteral("6"), std::nullopt, kNewsletterHtml);
    const QList<MailAttachment> invoice = {
        {QStringLiteral("2"), QStringLiteral("INV-20931.pdf"), QStringLiteral("application/pdf"), 48213},
        {QStringLiteral("3"), QStringLiteral("usage-december.csv"), QStringLiteral("text/csv"), 3400000},
    };
    co_await store->saveAttachments(kAccount, QStringLiteral("3"), invoice);
    for (const auto& [message, folder] : fixtureFolders(now)) {
        co_await store->upsertMessage(message);
        co_await store->setFolder(kAccount, message.remoteId, folder);
        if (folder == QLatin1String("SNOOZED")) {
            co_await store->setSnooze(kAccount, message.remoteId, QDateTime(now.date().addDays(1), QTime(8, 0)));
        }
    }
}

} // namespace

InboxContext fixtureContext(const QStringList& moreAccounts, bool withHostileMail)
{
    auto store = std::make_shared<InMemoryMessageStore>();
    runToCompletion(seed(store, moreAccounts), std::chrono::seconds(10));
    if (withHostileMail) {
        runToCompletion(seedHostile(store, QDateTime::currentDateTime()), std::chrono::seconds(10));
    }
    MailController::Dependencies dependencies{
        .store = fixedMessageStore(store),
        .connections = std::make_shared<OfflineMailConnections>(),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    };
    auto mail = std::make_shared<MailController>(std::move(dependencies));
    runToCompletion(mail->ensureRestored(), std::chrono::seconds(10));
    return InboxContext{
        .mail = mail,
        .queries = std::make_shared<MailQueries>(fixedMessageStore(store), std::make_shared<OfflineMailConnections>()),
        .selection = std::make_shared<MessageSelection>(),
        .searchQuery = std::make_shared<ObservableValue<QString>>(),
        .clock = std::make_shared<SystemClock>(),
        .gmailAvailable = false,
        .microsoftAvailable = false,
        .navigate = [](const QString&) {},
        .openComposer = [](std::optional<ReplySeed>) {},
    };
}

namespace {

std::optional<StoredMessage> fixtureMessage(const QString& id)
{
    for (const auto& message : fixtureInbox(QDateTime::currentDateTime())) {
        if (message.remoteId == id) {
            return message;
        }
    }
    return std::nullopt;
}

} // namespace

QWidget* inShell(QWidget* page, const QString& location)
{
    auto* shell = new AdaptiveShell;
    shell->setPage(page, location);
    shell->setModel({2, static_cast<int>(fixtureStrangers(QDateTime::currentDateTime()).size()),
                     accountIdentity(std::nullopt, {kAccount})});
    return shell;
}

QWidget* makeInboxFixture(const QString& selectedId, const QString& searchQuery)
{
    auto context = fixtureContext();
    if (!selectedId.isEmpty()) {
        context.selection->publish(fixtureMessage(selectedId));
    }
    context.searchQuery->publish(searchQuery);
    return inShell(new InboxScreen(context));
}

QWidget* makeHostileReaderFixture()
{
    auto context = fixtureContext({}, true);
    const auto inbox = runToCompletion(context.queries->search(QStringLiteral("statement")), std::chrono::seconds(10));
    for (const auto& message : inbox) {
        if (message.remoteId == kHostileId) {
            context.selection->publish(message);
        }
    }
    return inShell(new InboxScreen(context));
}

QWidget* makeNarrowInboxFixture(const QString& openedId)
{
    auto context = fixtureContext();
    auto* screen = new InboxScreen(context);
    screen->resize(400, 700);
    if (auto* narrow = screen->narrowInbox(); narrow && !openedId.isEmpty()) {
        Q_EMIT narrow->list()->openRequested(*fixtureMessage(openedId));
    }
    return inShell(screen);
}

} // namespace ostrel
