#include "mail_page_fixtures.h"

#include "inbox_fixtures.h"

#include "core/theme/ostrel_dialog.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/presentation/folders/folder_screen.h"
#include "features/mail/presentation/folders/search_page.h"
#include "features/mail/presentation/folders/starred_screen.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/mail/presentation/inbox/narrow_inbox.h"
#include "features/mail/presentation/palette/command_palette.h"
#include "features/mail/presentation/reader/attachment_chips.h"
#include "features/mail/presentation/reader/mail_link_follower.h"
#include "features/mail/presentation/screening/domain_block_dialog.h"
#include "features/mail/presentation/screening/screening_screen.h"
#include "features/mail/presentation/screening/sender_card.h"

#include "offline_mail_connections.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ostrel {

namespace {

// Runs `step` once the fixture is on screen at its final size.
void whenShown(QWidget* widget, std::function<void()> step)
{
    QTimer::singleShot(60, widget, std::move(step));
}

} // namespace

QWidget* makeFolderFixture(const FolderPage& page, const QString& location)
{
    return inShell(new FolderScreen(fixtureContext(), page), location);
}

QWidget* makeStarredFixture()
{
    return inShell(new StarredScreen(fixtureContext()), QStringLiteral("/starred"));
}

QWidget* makeScreeningFixture(bool decided)
{
    auto* screen = new ScreeningScreen(fixtureContext());
    auto* shell = inShell(screen, QStringLiteral("/screening"));
    if (decided) {
        whenShown(screen, [screen] { screen->cards().first()->acceptButton()->click(); });
    }
    return shell;
}

QWidget* makeNoAccountScreeningFixture()
{
    auto empty = std::make_shared<InMemoryMessageStore>();
    auto connections = std::make_shared<OfflineMailConnections>();
    MailController::Dependencies dependencies{
        .store = fixedMessageStore(empty),
        .connections = connections,
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    };
    auto context = fixtureContext();
    context.mail = std::make_shared<MailController>(std::move(dependencies));
    context.queries = std::make_shared<MailQueries>(fixedMessageStore(empty), connections);
    return inShell(new ScreeningScreen(context), QStringLiteral("/screening"));
}

QWidget* makeSearchPageFixture(const QString& text)
{
    auto* screen = new InboxScreen(fixtureContext());
    screen->resize(400, 700);
    if (auto* narrow = screen->narrowInbox()) {
        narrow->openSearch()->field()->setText(text);
    }
    return inShell(screen);
}

QWidget* makeCommandPaletteFixture(const QString& text)
{
    auto context = fixtureContext();
    auto* shell = inShell(new InboxScreen(context));
    whenShown(shell, [shell, queries = context.queries, text] {
        auto search = [queries](QString query) { return queries->search(query); };
        showCommandPalette(shell, std::move(search), [](const StoredMessage&) {})->field()->setText(text);
    });
    return shell;
}

QWidget* makeRunnableAttachmentWarningFixture()
{
    return confirmationDialog(
        runnableAttachmentWarning(QStringLiteral("invoicefdp.exe"), QStringLiteral("a Windows program (.exe)")));
}

QWidget* makeOtherHostQuestionFixture()
{
    const MailLinkAction action{.kind = MailLinkAction::Kind::confirm,
                                .shownHost = QStringLiteral("real-bank.example"),
                                .targetHost = QStringLiteral("evil.example")};
    return confirmationDialog(otherHostQuestion(action));
}

QWidget* makeDomainBlockDialogFixture()
{
    return new DomainBlockDialog(QStringLiteral("gmail.com"));
}

} // namespace ostrel
