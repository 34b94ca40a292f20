/*
 * Checks the small widgets around the inbox one at a time, without a mail store or server: the
 * connect prompt, the IMAP form, the list header, the top bar, the greeting and the snooze dialog.
 * Each test builds a widget, feeds it through its setters, fields or buttons, and reads back
 * labels, enabled states, emitted signals or the chosen time. The widgets are never shown and the
 * dialogs never run their own loop, so each result has to be there as soon as the call returns.
 */
#include "core/theme/plain_tool_tip.h"
#include "core/theme/stat_tile.h"
#include "features/mail/presentation/inbox/connect_prompt.h"
#include "features/mail/presentation/inbox/imap_dialog.h"
#include "features/mail/presentation/inbox/list_panel_header.h"
#include "features/mail/presentation/inbox/top_bar.h"
#include "features/mail/presentation/message_list/snooze_dialog.h"
#include "features/mail/presentation/reader/greeting.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Matches the whole text exactly and returns the first such button, or null when there is none.
// The form test clicks the result directly, so the labels in its case table must equal those in
// the dialog.
QPushButton* buttonLabelled(const QWidget& parent, const QString& text)
{
    for (auto* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(ConnectPrompt, OffersWhatTheBuildCanSignInToAndShowsTheError)
{
    // The two flags cover Gmail and Microsoft sign-in. IMAP depends on neither and is switched off
    // only while a connection is being made, as the second half shows.
    ConnectPrompt prompt(true, false);
    prompt.setState(false, std::nullopt);
    EXPECT_TRUE(prompt.gmailButton()->isEnabled());
    EXPECT_FALSE(prompt.microsoftButton()->isEnabled());
    EXPECT_TRUE(prompt.imapButton()->isEnabled());
    // isHidden() is used because the prompt itself is never shown: isVisible() would be false for
    // the label in both halves.
    EXPECT_TRUE(prompt.errorLabel()->isHidden());

    prompt.setState(true, QStringLiteral("Could not connect: timed out"));
    EXPECT_EQ(prompt.gmailButton()->text(), QStringLiteral("Connecting…"));
    EXPECT_FALSE(prompt.imapButton()->isEnabled());
    EXPECT_FALSE(prompt.errorLabel()->isHidden());
    EXPECT_EQ(prompt.errorLabel()->text(), QStringLiteral("Could not connect: timed out"));
}

// The button is found by its label, and connects tells whether clicking it must emit the request.
// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ImapFormCase {
    const char* name;
    const char* button;
    QString email;
    bool connects;
};

class ImapDialogSubmit : public ::testing::TestWithParam<ImapFormCase> { };

TEST_P(ImapDialogSubmit, ConnectsOnlyWithAnEmailAndConnect)
{
    ImapDialog dialog;
    QSignalSpy requested(&dialog, &ImapDialog::connectRequested);
    dialog.emailField()->setText(GetParam().email);
    // The spaces around the host must be gone from the emitted config.
    dialog.serverField()->setText(QStringLiteral(" imap.example.com "));
    dialog.passwordField()->setText(QStringLiteral("pw"));
    buttonLabelled(dialog, QString::fromLatin1(GetParam().button))->click();

    // An assertion that stops the test, since the first recorded signal is read below.
    ASSERT_EQ(requested.count(), GetParam().connects ? 1 : 0);
    // The password must be cleared once it has been handed over. For the cases that do not
    // connect, this line checks nothing.
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty() || !GetParam().connects);
    if (GetParam().connects) {
        const auto config = requested[0][0].value<ImapConfig>();
        EXPECT_EQ(config.email, QStringLiteral("ann@example.com"));
        EXPECT_EQ(config.imapHost, QStringLiteral("imap.example.com"));
        EXPECT_EQ(config.username, QStringLiteral("Ann@Example.com"));
    }
}

// The cancel case has a valid email, so only the choice of button can keep it from connecting.
INSTANTIATE_TEST_SUITE_P(Forms, ImapDialogSubmit,
                         ::testing::Values(ImapFormCase{"connect", "Connect", QStringLiteral("Ann@Example.com"), true},
                                           ImapFormCase{"blank_email", "Connect", QStringLiteral("  "), false},
                                           ImapFormCase{"cancel", "Cancel", QStringLiteral("ann@example.com"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListPanelHeader, CountsUnreadAndOffersMarkAllReadOnlyThen)
{
    ListPanelHeader header;
    header.setUnreadCount(0);
    EXPECT_EQ(header.countLabel()->text(), QStringLiteral("all read"));
    EXPECT_FALSE(header.markAllReadButton()->isEnabled());
    header.setUnreadCount(4);
    EXPECT_EQ(header.countLabel()->text(), QStringLiteral("4 unread"));
    EXPECT_TRUE(header.markAllReadButton()->isEnabled());
}

TEST(TopBar, SearchSyncAndUnread)
{
    TopBar bar;
    QSignalSpy search(&bar, &TopBar::searchChanged);
    QSignalSpy sync(&bar, &TopBar::syncRequested);
    QTest::keyClicks(bar.searchField(), QStringLiteral("inv"));
    // Every key emits the text so far, "i", "in" and "inv", so three keys give three signals and
    // the last carries the whole word.
    ASSERT_EQ(search.count(), 3);
    EXPECT_EQ(search.last()[0].toString(), QStringLiteral("inv"));

    bar.setState(false, 3, QStringLiteral("ann@example.com"), QString());
    // The tool tip holds markup and not the bare text, so the expected text goes through the same
    // conversion.
    EXPECT_EQ(bar.unreadButton()->toolTip(), plainToolTipMarkup(QStringLiteral("3 unread")));
    bar.syncButton()->click();
    EXPECT_EQ(sync.count(), 1);

    // While a sync is running the button must not start another.
    bar.setState(true, 0, QString(), QString());
    EXPECT_FALSE(bar.syncButton()->isEnabled());
    EXPECT_EQ(bar.unreadButton()->toolTip(), plainToolTipMarkup(QStringLiteral("No unread mail")));
}

TEST(Greeting, SaysHowCloseInboxZeroIs)
{
    Greeting greeting;
    // Hour 14 selects the afternoon heading and 20, below, the evening one. The three counts reach
    // the tiles in the order given, and the closing line changes when all are zero.
    greeting.setState(QStringLiteral("Ann"), 14, 2, 1, 3);
    EXPECT_EQ(greeting.heading()->text(), QStringLiteral("Good afternoon, Ann"));
    EXPECT_EQ(greeting.line()->text(), QStringLiteral("Inbox zero isn't far away."));
    std::vector<int> values;
    for (const auto* tile : greeting.tiles()) {
        values.push_back(tile->value());
    }
    EXPECT_EQ(values, (std::vector<int>{2, 1, 3}));
    greeting.setState(QStringLiteral("Ann"), 20, 0, 0, 0);
    EXPECT_EQ(greeting.heading()->text(), QStringLiteral("Good evening, Ann"));
    EXPECT_EQ(greeting.line()->text(), QStringLiteral("Inbox zero. Enjoy the quiet."));
}

TEST(SnoozeDialog, OptionsAndThePickedDay)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 30));  // a Sunday
    SnoozeDialog dialog(now);
    EXPECT_EQ(dialog.calendar()->minimumDate(), QDate(2026, 12, 13));
    EXPECT_EQ(dialog.calendar()->maximumDate(), QDate(2027, 12, 13));
    EXPECT_EQ(dialog.calendar()->selectedDate(), QDate(2026, 12, 14));

    // Only the start of the label is compared, so whatever follows it may vary. From this Sunday,
    // next week begins the very next day, Monday the 14th, at 8:00.
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text().startsWith(QStringLiteral("Next week"))) {
            button->click();
        }
    }
    EXPECT_EQ(dialog.choice(), QDateTime(QDate(2026, 12, 14), QTime(8, 0)));

    SnoozeDialog picking(now);
    // Emitting the calendar's own signal stands in for the user activating a day.
    Q_EMIT picking.calendar()->activated(QDate(2026, 12, 13));
    EXPECT_EQ(picking.choice(), QDateTime(QDate(2026, 12, 13), QTime(8, 0)));

    SnoozeDialog dismissed(now);
    dismissed.reject();
    EXPECT_EQ(dismissed.choice(), std::nullopt);
}

} // namespace
} // namespace ostrel
