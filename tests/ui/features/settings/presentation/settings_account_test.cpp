/*
 * Drives the account card of the settings page through its signed-out, signed-in, refused and
 * unreachable states. Results are read from the card's headline tile, its buttons and labels, the
 * stored token, and the requests the platform server recorded. Tokens and server replies are put
 * in place before the page is built, because building it already starts loading a signed-in
 * account. Answers arrive through the event loop, so the tests wait for the progress ring to go
 * before they read the card.
 */
#include "core/theme/list_tile.h"
#include "features/settings/presentation/account_card.h"
#include "features/settings/presentation/sign_in_device_name.h"
#include "features/settings/presentation/sign_in_dialog.h"
#include "ui/features/settings/presentation/settings_fixture.h"
#include "support/refusing_url.h"

#include <QLineEdit>

#include <functional>

namespace ostrel {
namespace {

using testing::buttonNamed;
using testing::kMeAnswer;
using testing::refusingUrl;
using testing::settle;
using testing::settleUntil;

// Public inheritance lets the arrange functions of the account cases, which lie outside the class,
// call signIn() through a pointer. The accessors search the card anew at each call, so no test
// holds a tile across a change of state.
class AccountCardTest : public testing::SettingsScreenTest {
public:
    AccountCard* card() const { return screen->accountCard(); }
    ListTile* headline() const { return card()->content()->findChild<ListTile*>(); }
    // The progress ring (a plain widget, found by its accessible name).
    bool isLoading() const
    {
        // The ring counts as long as it exists, visible or not, so loading is over only once it
        // has left the card's content.
        for (auto* widget : card()->content()->findChildren<QWidget*>()) {
            if (widget->accessibleName() == QStringLiteral("Working")) {
                return true;
            }
        }
        return false;
    }

    // The button must be on show under exactly this label, since the result of the lookup is used
    // unchecked. Returns null when the click opened no dialog.
    SignInDialog* openSignIn(const QString& button)
    {
        buttonNamed(card(), button)->click();
        settle();
        return card()->findChild<SignInDialog*>();
    }

    void submit(SignInDialog* dialog, const QString& email, const QString& password)
    {
        dialog->emailField()->setText(email);
        dialog->passwordField()->setText(password);
        // Counted before the click because a missing ring is not enough to wait for: right after
        // the click no ring may be up yet, and the wait would end at once. With no requests so
        // far, it goes on until at least one was recorded and the ring is gone. A timeout is not
        // reported here; the caller's own checks then fail.
        const auto sent = platform.requests().size();
        dialog->signInButton()->click();
        settleUntil([this, sent] { return platform.requests().size() > sent && !isLoading(); });
    }

    // The body of the earliest login, even after a second attempt.
    QJsonObject loginBody() const
    {
        for (const auto& request : platform.requests()) {
            if (request.path == "/api/v1/auth/login") {
                return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
            }
        }
        return {};
    }
};

struct AccountCase {
    // GoogleTest prints parameters through this; without it the struct would appear as raw bytes.
    friend void PrintTo(const AccountCase& value, std::ostream* out) { *out << value.name; }

    std::string name;
    // Runs before the page is built, so what it stores is there when loading starts.
    std::function<void(AccountCardTest*)> arrange;
    QString title;
    QString subtitle;
    QString button;
};

// AccountCardTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AccountCardStates : public AccountCardTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountCardStates, ShowWhatTheSessionSays)
{
    GetParam().arrange(this);
    showScreen();
    ASSERT_TRUE(settleUntil([this] { return !isLoading(); }));

    // Fatal, because the lines below dereference the tile.
    ASSERT_NE(headline(), nullptr);
    EXPECT_EQ(headline()->title(), GetParam().title);
    EXPECT_EQ(headline()->subtitle(), GetParam().subtitle);
    EXPECT_NE(buttonNamed(card(), GetParam().button), nullptr);
}

// The signed-out row arranges nothing, as the in-memory secrets start empty. The name and address
// of the other row come from the answer signIn() sets up.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountCardStates,
    ::testing::Values(
        AccountCase{"signedOut", [](AccountCardTest*) {}, "Sign in to Ostrel",
                    "Syncs your plan, AI credits, and screening rules across devices.", "Sign in"},
        AccountCase{"signedIn", [](AccountCardTest* test) { test->signIn(); }, "Ada Lovelace", "ada@example.org",
                    "Sign out"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AccountCardTest, ARingShowsWhileTheAccountIsFetchedThenItsPlanAndWholeCredits)
{
    signIn();
    // Built directly and not with showScreen(), which runs the event loop and could let the answer
    // in before the ring is checked.
    screen = std::make_unique<SettingsScreen>(context());
    EXPECT_TRUE(isLoading()) << "the account overview is on its way";
    ASSERT_TRUE(settleUntil([this] { return !isLoading(); }));

    // Works although the screen was never shown: shownLabels asks whether a label would be visible
    // within its window.
    const QStringList labels = testing::shownLabels(card());
    EXPECT_TRUE(labels.contains(QStringLiteral("Plan")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Pro")));
    EXPECT_TRUE(labels.contains(QStringLiteral("AI credits remaining")));
    // The service reports 1240.7. The fraction is cut off, as rounding would give 1241.
    EXPECT_TRUE(labels.contains(QStringLiteral("1240")));
}

TEST_F(AccountCardTest, AStartThatCannotReachTheServiceSaysWhy)
{
    signIn();
    // The session keeps the API it was built with, so replacing `api` alone would change nothing
    // for it. Both are replaced before showScreen(), which hands the session to the page. The new
    // session shares the same secrets and so still finds the token from signIn().
    api = std::make_shared<PlatformApi>(http, refusingUrl());
    session = std::make_shared<SessionController>(api, secrets, std::make_shared<testing::ManualClock>());
    showScreen();
    ASSERT_TRUE(settleUntil([this] { return !isLoading(); }));

    EXPECT_EQ(headline()->title(), QStringLiteral("Sign in failed"));
    EXPECT_TRUE(headline()->subtitle().startsWith(QStringLiteral("NetworkException: "))) << "the failure's own text";
    EXPECT_NE(buttonNamed(card(), QStringLiteral("Try again")), nullptr);
    EXPECT_EQ(secret(QStringLiteral("platform_token")), QStringLiteral("tok-1")) << "a later start tries again";
}

TEST_F(AccountCardTest, SigningInSendsTheTrimmedEmailThePasswordAsTypedAndThisDevicesName)
{
    // Both replies are needed: the login yields the token, and the account fetched after it yields
    // the name in the headline.
    platform.replyJson("POST", "/api/v1/auth/login", R"({"data":{"token":"tok-2","device":{"id":"d1"}}})");
    platform.replyJson("GET", "/api/v1/me", kMeAnswer);
    showScreen();
    settleUntil([this] { return !isLoading(); });

    auto* dialog = openSignIn(QStringLiteral("Sign in"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->emailField()->text().isEmpty());
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    // Blanks surround both values and one sits inside the password, to show that only the email is
    // trimmed.
    submit(dialog, QStringLiteral("  ada@example.org "), QStringLiteral(" pass word "));

    EXPECT_EQ(card()->findChild<SignInDialog*>(), nullptr) << "the dialog closed first";
    const QJsonObject body = loginBody();
    EXPECT_EQ(body.value("email").toString(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(body.value("password").toString(), QStringLiteral(" pass word "));
    EXPECT_EQ(body.value("device_name").toString(), signInDeviceName());
    EXPECT_EQ(headline()->title(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(secret(QStringLiteral("platform_token")), QStringLiteral("tok-2"));
}

TEST_F(AccountCardTest, TheDeviceIsNamedAfterItsSystem)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(signInDeviceName(), QStringLiteral("Ostrel on windows"));
#elif defined(Q_OS_LINUX)
    EXPECT_EQ(signInDeviceName(), QStringLiteral("Ostrel on linux"));
#endif
}

TEST_F(AccountCardTest, EmptyFieldsAreSentAsTheyAreAndTheRefusalShowsTheServicesMessage)
{
    // The first attempt is refused, the second accepted.
    platform.reply("POST", "/api/v1/auth/login",
                   {.status = 422, .body = R"({"error":{"code":"invalid_credentials","message":"Wrong password."}})"});
    platform.replyJson("POST", "/api/v1/auth/login", R"({"data":{"token":"tok-3","device":{"id":"d1"}}})");
    platform.replyJson("GET", "/api/v1/me", kMeAnswer);
    showScreen();
    settleUntil([this] { return !isLoading(); });

    // The dialog does not hold back empty fields; judging them is left to the service.
    submit(openSignIn(QStringLiteral("Sign in")), {}, {});

    EXPECT_EQ(loginBody().value("email").toString(), QString());
    EXPECT_EQ(loginBody().value("password").toString(), QString());
    EXPECT_EQ(headline()->title(), QStringLiteral("Sign in failed"));
    EXPECT_EQ(headline()->subtitle(), QStringLiteral("Wrong password.")) << "the message, not the code";
    // A refused login leaves no token behind.
    EXPECT_FALSE(secret(QStringLiteral("platform_token")));

    // "Try again" asks once more.
    submit(openSignIn(QStringLiteral("Try again")), QStringLiteral("ada@example.org"), QStringLiteral("right"));
    EXPECT_EQ(headline()->title(), QStringLiteral("Ada Lovelace"));
}

TEST_F(AccountCardTest, CancellingTheDialogSendsNothing)
{
    showScreen();
    settleUntil([this] { return !isLoading(); });
    auto* dialog = openSignIn(QStringLiteral("Sign in"));
    dialog->emailField()->setText(QStringLiteral("ada@example.org"));
    buttonNamed(dialog, QStringLiteral("Cancel"))->click();
    settle();

    EXPECT_EQ(card()->findChild<SignInDialog*>(), nullptr);
    // Holds for the whole test, since a page without a token asks the service nothing at the start
    // either.
    EXPECT_TRUE(platform.requests().empty());
    EXPECT_EQ(headline()->title(), QStringLiteral("Sign in to Ostrel"));
}

TEST_F(AccountCardTest, SigningOutForgetsTheTokenWithoutAskingTheService)
{
    signIn();
    showScreen();
    settleUntil([this] { return !isLoading(); });
    // Counted after loading, so the account request made for the page is not mistaken for one
    // caused by signing out.
    const auto asked = platform.requests().size();

    buttonNamed(card(), QStringLiteral("Sign out"))->click();
    settle();

    EXPECT_EQ(headline()->title(), QStringLiteral("Sign in to Ostrel"));
    EXPECT_FALSE(secret(QStringLiteral("platform_token")));
    EXPECT_EQ(platform.requests().size(), asked);
}

} // namespace
} // namespace ostrel
