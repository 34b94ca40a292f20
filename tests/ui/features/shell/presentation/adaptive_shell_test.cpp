#include "core/theme/elided_label.h"
#include "core/theme/plain_tool_tip.h"
#include "features/shell/presentation/account_identity.h"
#include "features/shell/presentation/adaptive_shell.h"
#include "features/shell/presentation/bottom_navigation.h"
#include "features/shell/presentation/navigation_item.h"
#include "features/shell/presentation/sidebar.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_shell.setPage(new QWidget, QStringLiteral("/inbox"));
        m_shell.resize(1200, 700);
        m_shell.show();
    }

    NavigationItem* item(const QString& label) const
    {
        for (auto* candidate : m_shell.sidebar()->items()) {
            if (candidate->label() == label) {
                return candidate;
            }
        }
        return nullptr;
    }

    AdaptiveShell m_shell;
};

TEST_F(Shell, TheSidebarShowsFrom1000PixelsAndTheBottomBarBelow)
{
    m_shell.resize(999, 700);
    EXPECT_FALSE(m_shell.isWide());
    EXPECT_TRUE(m_shell.bottomNavigation()->isVisible());
    m_shell.resize(1000, 700);
    EXPECT_TRUE(m_shell.isWide());
    EXPECT_FALSE(m_shell.bottomNavigation()->isVisible());
}

struct CounterCase {
    const char* name;
    int unread;
    int screening;
    std::optional<int> inboxCounter;
    std::optional<int> screeningCounter;
    int badge;
};

class ShellCounters : public Shell, public ::testing::WithParamInterface<CounterCase> { };

TEST_P(ShellCounters, ShowCountsOnlyWhenThereAreAny)
{
    const auto& c = GetParam();
    m_shell.setModel({c.unread, c.screening, std::nullopt});
    EXPECT_EQ(item(QStringLiteral("Inbox"))->counter(), c.inboxCounter);
    EXPECT_EQ(item(QStringLiteral("Screening"))->counter(), c.screeningCounter);
    EXPECT_EQ(item(QStringLiteral("Drafts"))->counter(), std::nullopt);
    EXPECT_EQ(m_shell.bottomNavigation()->unreadBadge(), c.badge);
}

INSTANTIATE_TEST_SUITE_P(Counts, ShellCounters,
                         ::testing::Values(CounterCase{"none", 0, 0, std::nullopt, std::nullopt, 0},
                                           CounterCase{"some", 3, 2, 3, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SelectionCase {
    const char* location;
    const char* sidebarSelected;
    int bottomSelected;
};

class ShellSelection : public Shell, public ::testing::WithParamInterface<SelectionCase> { };

TEST_P(ShellSelection, FollowsTheLocation)
{
    m_shell.setPage(new QWidget, QString::fromLatin1(GetParam().location));
    for (auto* candidate : m_shell.sidebar()->items()) {
        EXPECT_EQ(candidate->isSelected(), candidate->label() == QString::fromLatin1(GetParam().sidebarSelected))
            << candidate->label().toStdString();
    }
    EXPECT_EQ(m_shell.bottomNavigation()->selectedIndex(), GetParam().bottomSelected);
}

INSTANTIATE_TEST_SUITE_P(Locations, ShellSelection,
                         ::testing::Values(SelectionCase{"/inbox", "Inbox", 0}, SelectionCase{"/starred", "Starred", 0},
                                           SelectionCase{"/screening", "Screening", 1},
                                           SelectionCase{"/settings", "", 3}),
                         [](const auto& info) { return std::string(info.param.location + 1); });

TEST_F(Shell, ClicksNavigate)
{
    QSignalSpy navigate(&m_shell, &AdaptiveShell::navigate);
    QTest::mouseClick(item(QStringLiteral("Archive")), Qt::LeftButton);
    m_shell.resize(600, 700);
    auto* bottom = m_shell.bottomNavigation();
    QTest::mouseClick(bottom, Qt::LeftButton, {}, bottom->destinationRect(2).center());
    ASSERT_EQ(navigate.count(), 2);
    EXPECT_EQ(navigate[0][0].toString(), QStringLiteral("/archive"));
    EXPECT_EQ(navigate[1][0].toString(), QStringLiteral("/drafts"));
}

TEST_F(Shell, TheThemeButtonsAskForLightAndDark)
{
    QSignalSpy requested(&m_shell, &AdaptiveShell::themeModeRequested);
    for (auto* button : m_shell.sidebar()->findChildren<QToolButton*>()) {
        if (button->toolTip() == plainToolTipMarkup(QStringLiteral("Dark theme"))
            || button->toolTip() == plainToolTipMarkup(QStringLiteral("Light theme"))) {
            button->click();
        }
    }
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested[0][0].value<ThemeMode>(), ThemeMode::light);
    EXPECT_EQ(requested[1][0].value<ThemeMode>(), ThemeMode::dark);
}

TEST_F(Shell, TheAccountRowAppearsWithAnAccount)
{
    m_shell.setModel({});
    EXPECT_FALSE(m_shell.sidebar()->accountRow()->isVisible());
    m_shell.setModel({0, 0, accountIdentity(std::nullopt, {QStringLiteral("jane.doe-smith@example.com")})});
    EXPECT_TRUE(m_shell.sidebar()->accountRow()->isVisible());
    EXPECT_EQ(m_shell.sidebar()->accountName()->text(), QStringLiteral("Jane Doe Smith"));
}

struct IdentityCase {
    const char* name;
    std::optional<AccountIdentity> platform;
    QStringList accounts;
    std::optional<AccountIdentity> shown;
};

class AccountIdentityFor : public ::testing::TestWithParam<IdentityCase> { };

TEST_P(AccountIdentityFor, PrefersThePlatformAccountThenTheFirstMailbox)
{
    EXPECT_EQ(accountIdentity(GetParam().platform, GetParam().accounts), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AccountIdentityFor,
    ::testing::Values(
        IdentityCase{"nothing", std::nullopt, {}, std::nullopt},
        IdentityCase{"first_mailbox",
                     std::nullopt,
                     {QStringLiteral("jane.doe-smith@example.com"), QStringLiteral("b@example.com")},
                     AccountIdentity{QStringLiteral("jane.doe-smith@example.com"), QStringLiteral("Jane Doe Smith")}},
        IdentityCase{"empty_pieces_stay",
                     std::nullopt,
                     {QStringLiteral("a..b_@x.org")},
                     AccountIdentity{QStringLiteral("a..b_@x.org"), QStringLiteral("A  B ")}},
        IdentityCase{"platform_account",
                     AccountIdentity{QStringLiteral("me@ostrel.test"), QStringLiteral("Me Myself")},
                     {QStringLiteral("jane@example.com")},
                     AccountIdentity{QStringLiteral("me@ostrel.test"), QStringLiteral("Me Myself")}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
