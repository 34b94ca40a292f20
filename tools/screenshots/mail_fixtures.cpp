#include "mail_fixtures.h"

#include "features/mail/domain/thread_grouping.h"
#include "features/mail/presentation/message_list_model.h"
#include "features/mail/presentation/message_row_delegate.h"

#include "features/mail/presentation/connect_prompt.h"
#include "features/mail/presentation/imap_dialog.h"
#include "features/mail/presentation/snooze_dialog.h"

#include "core/theme/ostrel_theme.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>


namespace ostrel {

namespace {

StoredMessage message(const QString& id, const QString& from, const QString& name, const QString& subject,
                      const QString& preview, const QDateTime& sentAt, bool read, const QString& thread = {})
{
    StoredMessage stored;
    stored.accountId = QStringLiteral("ann@example.com");
    stored.remoteId = id;
    stored.threadId = thread.isEmpty() ? id : thread;
    stored.fromAddress = from;
    if (!name.isEmpty()) {
        stored.fromDisplay = name;
    }
    stored.subject = subject;
    stored.preview = preview;
    stored.sentAt = sentAt;
    stored.isRead = read;
    stored.screeningState = QStringLiteral("accepted");
    return stored;
}

} // namespace

QList<StoredMessage> fixtureInbox(const QDateTime& now)
{
    const QDateTime today = QDateTime(now.date(), QTime(9, 12));
    QList<StoredMessage> messages = {
        message(QStringLiteral("1"), QStringLiteral("maria.lopez@studio-norte.com"), QStringLiteral("Maria Lopez"),
                QStringLiteral("Final cut of the spring campaign"),
                QStringLiteral("Here's the last version with the colour grade you asked for. Let me know by Friday."),
                today.addSecs(3 * 3600), false, QStringLiteral("t1")),
        message(QStringLiteral("2"), QStringLiteral("ann@example.com"), QStringLiteral("Ann Lee"),
                QStringLiteral("Final cut of the spring campaign"), QStringLiteral("Looks great so far!"),
                today.addSecs(3600), true, QStringLiteral("t1")),
        message(QStringLiteral("3"), QStringLiteral("billing@cloudhost.io"), QStringLiteral("CloudHost Billing"),
                QStringLiteral("Your December invoice is ready"),
                QStringLiteral("Invoice INV-20931 for 48.00 EUR is attached. Payment is due on January 5."), today,
                true),
        message(QStringLiteral("4"), QStringLiteral("tom@hikingclub.org"), QStringLiteral("Tom Becker"),
                QStringLiteral("Saturday: Ridge trail, 8:00 at the station"),
                QStringLiteral("Bring water and a warm layer; the forecast says 4 degrees at the top."),
                today.addDays(-1).addSecs(5 * 3600), false),
        message(QStringLiteral("5"), QStringLiteral("noreply@github.example"), QString(),
                QStringLiteral("[ostrel] Build passed on main"), QString(), today.addDays(-1), true),
        message(QStringLiteral("6"), QStringLiteral("jin.park@university.edu"), QStringLiteral("Jin Park"),
                QStringLiteral("Reading list for the seminar"),
                QStringLiteral("I put the three papers in the shared folder, plus a short summary of each."),
                today.addDays(-3), true),
    };
    messages[3].isStarred = true;
    return messages;
}

namespace {

QListView* messageList()
{
    auto* view = new QListView;
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* model = new MessageListModel(view);
    auto* delegate = new MessageRowDelegate(view);
    const QDateTime now = QDateTime::currentDateTime();
    delegate->setNow(now);
    model->showConversations(groupIntoThreads(fixtureInbox(now)), now, true);
    delegate->setSelectedKey(QStringLiteral("ann@example.com/3"));
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}

} // namespace

QWidget* makeMessageListFixture()
{
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(messageList());
    return panel;
}

QWidget* makeConnectPromptFixture()
{
    auto* prompt = new ConnectPrompt(false, false);
    prompt->setAutoFillBackground(true);
    prompt->setState(false, QStringLiteral("Could not connect: LOGIN failed: [AUTHENTICATIONFAILED] Authentication failed."));
    return prompt;
}

QWidget* makeImapDialogFixture()
{
    auto* dialog = new ImapDialog;
    dialog->emailField()->setText(QStringLiteral("ann@example.com"));
    dialog->serverField()->setText(QStringLiteral("imap.example.com"));
    dialog->passwordField()->setText(QStringLiteral("not-a-real-password"));
    return dialog;
}

QWidget* makeSnoozeDialogFixture()
{
    auto* dialog = new SnoozeDialog(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    dialog->calendar()->show();
    return dialog;
}

} // namespace ostrel
