// The window over the real object graph (keyring of the private D-Bus
// session, database store): the settings route and what a vault restore
// does to the mail engine and the pages over it.

#include "app/object_graph.h"
#include "app/ostrel_app.h"
#include "core/storage/secret_keys.h"
#include "core/theme/elided_label.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/shell/presentation/adaptive_shell.h"
#include "features/shell/presentation/sidebar.h"
#include "features/vault/presentation/restore_phrase_dialog.h"
#include "features/vault/presentation/vault_card.h"
#include "support/await.h"
#include "support/recording_http_server.h"
#include "support/vault_answer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Restores a vault backup through the settings page and follows what that replaces. A recording
// HTTP server plays the platform and answers with an account and a vault made from the phrase and
// kBackup. The stored platform token signs the session in, after which the phrase is typed into
// the dialog and the message bar marks the end of the restore. The old engine and page are then
// compared with those in place, and a sign-out shows the sidebar falling back to the mailbox name.
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
// One mailbox and one AI key: the notice counts both, but only the first becomes a mail account.
// The two raw strings of the mailbox entry join into one JSON object.
const std::vector<VaultSecret> kBackup{
    {"imap_config_ada+work@example.org", "imap_config", "ada+work@example.org", "imap_smtp",
     R"({"email":"ada+work@example.org","imapHost":"imap.example.org","imapPort":993,)"
     R"("username":"ada","password":"pw"})"},
    {"ai_key_openai", "ai_key", "openai", "", "sk-123"},
};

class OstrelAppTest : public ::testing::Test {
protected:
    ObjectGraphSettings settings() const
    {
        ObjectGraphSettings settings;
        settings.dataDirectory = m_dir.path();
        settings.secureStoreService = QStringLiteral("ostrel-test-app-") + QString::fromUtf8(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        settings.platformUrl = platform.origin();
        return settings;
    }

    // Runs the event loop while polling, for at most ten seconds. On a timeout it returns false,
    // so callers have to check the result.
    static bool settleUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    // Skips hidden buttons, as several pages or dialogs may carry the same label. Null when no
    // visible button has it.
    QPushButton* buttonOf(QWidget* root, const QString& label) const
    {
        for (auto* button : root->findChildren<QPushButton*>()) {
            if (button->text() == label && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    testing::RecordingHttpServer platform;
    QTemporaryDir m_dir;
};

TEST_F(OstrelAppTest, ARestoreRenewsTheMailEngineThePagesAndTheShell)
{
    // Both answers are set up before the window exists, since the session may ask for them as soon
    // as it starts.
    platform.replyJson("GET", "/api/v1/me",
                       R"({"data":{"user":{"public_id":"u_1","name":"Ada","email":"ada@example.org"},)"
                       R"("plan":{"key":"free","name":"Free"},"ai":{"credit_balance":3,"entitlements":[]}}})");
    platform.replyJson("GET", "/api/v1/vault", testing::vaultAnswer(kPhrase, kBackup));
    ObjectGraph graph(settings());
    // Written before the window is made, so that the session finds a token and signs in without
    // any dialog.
    await(graph.secureStore()->write(secret_keys::platformToken, QStringLiteral("tok-1")));
    OstrelApp app(graph, false);
    app.show();
    app.navigate(QStringLiteral("/settings"));
    auto* settingsPage = qobject_cast<SettingsScreen*>(app.shell()->page());
    ASSERT_NE(settingsPage, nullptr);
    // Held across the restore, so that it can be compared with the new engine and asked whether it
    // still has a sync scheduled.
    const auto oldMail = graph.mail();
    ASSERT_TRUE(settleUntil([&] { return graph.session()->state().value().isSignedIn(); }));
    const auto* sidebar = app.shell()->sidebar();
    EXPECT_TRUE(settleUntil([&] { return sidebar->accountRow()->isVisible(); }))
        << "the signed-in platform account has the row before any mailbox";
    EXPECT_EQ(sidebar->accountName()->text(), QStringLiteral("Ada"));

    auto* card = settingsPage->vaultCard();
    buttonOf(card, QStringLiteral("Restore from phrase"))->click();
    ASSERT_TRUE(settleUntil([&] { return card->findChild<RestorePhraseDialog*>() != nullptr; }));
    auto* dialog = card->findChild<RestorePhraseDialog*>();
    dialog->field()->setPlainText(kPhrase);
    dialog->restoreButton()->click();
    // The bar is searched from the window and not from the settings page, because the restore
    // replaces the pages. Everything checked below relies on the restore being done by now.
    ASSERT_TRUE(settleUntil([&] { return app.findChild<QWidget*>(QStringLiteral("ostrelMessageBar")) != nullptr; }));

    auto* notice = app.findChild<QWidget*>(QStringLiteral("ostrelMessageBar"));
    EXPECT_EQ(notice->findChild<QLabel*>()->text(), QStringLiteral("2 credentials restored."));
    EXPECT_TRUE(notice->isVisible()) << "above the rebuilt pages";
    EXPECT_NE(graph.mail(), oldMail) << "a new mail engine reads the restored accounts";
    EXPECT_FALSE(oldMail->isSyncScheduled());
    // The old page may be gone by now: its pointer is compared but must not be followed. The same
    // holds for the card and the dialog.
    EXPECT_NE(app.shell()->page(), settingsPage) << "the pages were made again over the new engine";
    EXPECT_EQ(app.location(), QStringLiteral("/settings"));
    // The new engine reads its accounts in the background, so the list can still be empty right
    // after the swap.
    ASSERT_TRUE(settleUntil([&] { return !graph.mail()->state().value().accounts.isEmpty(); }));
    EXPECT_EQ(graph.mail()->state().value().accounts, QStringList{QStringLiteral("ada+work@example.org")});
    await(graph.session()->signOut());
    EXPECT_TRUE(settleUntil([&] { return app.shell()->sidebar()->accountName()->text() == QStringLiteral("Ada+work"); }))
        << "signed out, the row names the first mailbox of the new engine";
    // The entry that is no mailbox is restored too, under its own name and with its plain value.
    EXPECT_EQ(await(graph.secureStore()->read(QStringLiteral("ai_key_openai"))), QStringLiteral("sk-123"));
}

} // namespace
} // namespace ostrel
