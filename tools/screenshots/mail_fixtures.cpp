#include "mail_fixtures.h"

#include "features/mail/domain/thread_grouping.h"
#include "features/mail/presentation/message_list/message_row_delegate.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include "features/mail/presentation/inbox/connect_prompt.h"
#include "features/mail/presentation/inbox/imap_dialog.h"
#include "features/mail/presentation/message_list/snooze_dialog.h"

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

QList<FiledMessage> fixtureFolders(const QDateTime& now)
{
    const QDateTime today = QDateTime(now.date(), QTime(8, 40));
    auto archived = message(QStringLiteral("a1"), QStringLiteral("anna.schmidt@lettings.example"),
                            QStringLiteral("Anna Schmidt"), QStringLiteral("Apartment viewing confirmed"),
                            QStringLiteral("See you on Tuesday at 18:30, the entrance is on the courtyard side."),
                            today.addDays(-2), true);
    archived.isStarred = true;
    auto sent = message(QStringLiteral("sent-1"), QStringLiteral("ann@example.com"), QStringLiteral("Ann Lee"),
                        QStringLiteral("Re: Saturday: Ridge trail, 8:00 at the station"),
                        QStringLiteral("Count me in, I'll bring the thermos."), today.addSecs(-1800), true);
    return {
        {archived, QStringLiteral("ARCHIVE")},
        {message(QStringLiteral("a2"), QStringLiteral("receipts@railway.example"), QStringLiteral("Railway Tickets"),
                 QStringLiteral("Your e-ticket for 14 December"), QStringLiteral("Seat 42, coach 7. Have a good trip!"),
                 today.addDays(-9), true),
         QStringLiteral("ARCHIVE")},
        {message(QStringLiteral("a3"), QStringLiteral("library@university.edu"), QString(),
                 QStringLiteral("Loan renewed"), QString(), today.addDays(-40), true),
         QStringLiteral("ARCHIVE")},
        {message(QStringLiteral("z1"), QStringLiteral("frontdesk@smile-dental.example"), QStringLiteral("Smile Dental"),
                 QStringLiteral("Reminder: check-up on Thursday"),
                 QStringLiteral("Please arrive ten minutes early and bring your insurance card."), today.addDays(-1),
                 true),
         QStringLiteral("SNOOZED")},
        {sent, QStringLiteral("SENT")},
    };
}

QList<StoredMessage> fixtureStrangers(const QDateTime& now)
{
    const QDateTime today = QDateTime(now.date(), QTime(7, 55));
    QList<StoredMessage> strangers = {
        message(QStringLiteral("s1"), QStringLiteral("winner@lucky-prize.example"), QStringLiteral("Prize Department"),
                QStringLiteral("You have been selected for a reward"),
                QStringLiteral("Claim your gift card within 24 hours by confirming your details on our page."),
                today.addSecs(-600), false),
        message(QStringLiteral("s2"), QStringLiteral("billing@cloudhost-accounts.example"),
                QStringLiteral("billing@cloudhost.io"), QStringLiteral("Action required: payment failed"),
                QStringLiteral("We could not charge your card. Update your payment method to avoid suspension."),
                today.addSecs(-4000), false),
        message(QStringLiteral("s3"), QStringLiteral("security@clоudhost.io"), QStringLiteral("CloudHost Security"),
                QStringLiteral("New sign-in to your account"), QString(), today.addDays(-1), false),
        message(QStringLiteral("s4"), QStringLiteral("lena.fischer.photo@gmail.com"), QStringLiteral("Lena Fischer"),
                QStringLiteral("Photos from the trail run"),
                QStringLiteral("Hi! I took a few pictures of your group at the finish line, happy to send them over."),
                today.addDays(-2), false),
    };
    for (auto& stranger : strangers) {
        stranger.screeningState = QStringLiteral("pending");
    }
    return strangers;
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

QWidget* makeConnectPromptFixture(ConnectPromptFixture fixture)
{
    const bool signInBuilt = fixture != ConnectPromptFixture::withoutSignIn;
    auto* prompt = new ConnectPrompt(signInBuilt, signInBuilt);
    prompt->setAutoFillBackground(true);
    if (fixture == ConnectPromptFixture::withoutSignIn) {
        prompt->setState(false, QStringLiteral("Could not connect: LOGIN failed: [AUTHENTICATIONFAILED] Authentication failed."));
    }
    prompt->setSigningIn(fixture == ConnectPromptFixture::signingIn);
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
