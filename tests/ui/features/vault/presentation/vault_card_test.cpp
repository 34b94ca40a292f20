#include "core/theme/list_tile.h"
#include "features/vault/domain/recovery_phrase.h"
#include "features/vault/presentation/lost_phrase_dialog.h"
#include "features/vault/presentation/recovery_phrase_dialog.h"
#include "features/vault/presentation/restore_phrase_dialog.h"
#include "features/vault/presentation/secret_clipboard.h"
#include "features/vault/presentation/vault_card.h"
#include "ui/features/settings/presentation/settings_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace ostrel {
namespace {

using testing::buttonNamed;
using testing::settle;
using testing::settleUntil;

const std::vector<VaultSecret> kBackup{
    {"imap_config_ada+work@example.org", "imap_config", "ada+work@example.org", "imap_smtp", R"({"imapHost":"x"})"},
    {"mail_oauth_bob@gmail.com", "mail_oauth", "bob@gmail.com", "gmail", "1//refresh"},
    {"ai_key_openai", "ai_key", "openai", "", "sk-123"},
};

class VaultCardTest : public testing::SettingsScreenTest {
protected:
    VaultCard* card() const { return screen->vaultCard(); }
    QString title() const { return card()->headline()->title(); }

    // Signed in, and the page settled once the session is known.
    void showSignedIn()
    {
        signIn();
        showScreen();
        settleUntil([this] { return session->state().value().isSignedIn(); });
    }

    RecoveryPhraseDialog* phraseDialog() const { return card()->findChild<RecoveryPhraseDialog*>(); }
    RestorePhraseDialog* restoreDialog() const { return card()->findChild<RestorePhraseDialog*>(); }

    void restoreWith(const QString& phrase)
    {
        buttonNamed(card(), QStringLiteral("Restore from phrase"))->click();
        settle();
        ASSERT_NE(restoreDialog(), nullptr);
        restoreDialog()->field()->setPlainText(phrase);
        restoreDialog()->restoreButton()->click();
        settleUntil([this] { return !vault->state().value().busy && restoreDialog() == nullptr; });
    }

    // Every secure-store entry a restore may write, and the accounts.
    std::map<QString, std::optional<QString>> device()
    {
        std::map<QString, std::optional<QString>> values;
        for (const auto& secret : kBackup) {
            values[secret.key] = this->secret(secret.key);
        }
        values[QStringLiteral("vault_credential_key")] = secret(QStringLiteral("vault_credential_key"));
        values[QStringLiteral("accounts")] = testing::await(store->accountIds()).join(',');
        return values;
    }
};

struct CardCase {
    friend void PrintTo(const CardCase& value, std::ostream* out) { *out << value.name; }

    std::string name;
    bool signedIn;
    bool syncOn;
    QString title;
    QString subtitle;
    QStringList enabled;
    QStringList disabled;
};

class VaultCardStates : public VaultCardTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(VaultCardStates, OfferWhatCanBeDoneNow)
{
    if (GetParam().signedIn) {
        signIn();
    }
    if (GetParam().syncOn) {
        turnSyncOn();
    }
    showScreen();
    settleUntil([this] { return session->state().value().phase != SessionState::Phase::loading; });

    EXPECT_EQ(title(), GetParam().title);
    EXPECT_EQ(card()->headline()->subtitle(), GetParam().subtitle);
    for (const auto& label : GetParam().enabled) {
        ASSERT_NE(buttonNamed(card(), label), nullptr) << label.toStdString();
        EXPECT_TRUE(buttonNamed(card(), label)->isEnabled()) << label.toStdString();
    }
    for (const auto& label : GetParam().disabled) {
        ASSERT_NE(buttonNamed(card(), label), nullptr) << label.toStdString();
        EXPECT_FALSE(buttonNamed(card(), label)->isEnabled()) << label.toStdString();
    }
    EXPECT_FALSE(card()->errorLine()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VaultCardStates,
    ::testing::Values(
        CardCase{"offSignedOut", false, false, "Multi-device sync is off",
                 "Sign in first, then back up your mailbox connections for your other devices.",
                 {"What if I lose my phrase?"},
                 {"Turn on & get phrase", "Restore from phrase"}},
        CardCase{"offSignedIn", true, false, "Multi-device sync is off",
                 "Back up your mailbox connections, encrypted with a recovery phrase only you hold, so new devices set "
                 "up in seconds.",
                 {"Turn on & get phrase", "Restore from phrase", "What if I lose my phrase?"},
                 {}},
        CardCase{"on", true, true, "Multi-device sync is on",
                 "Mailbox connections and AI keys are backed up end-to-end encrypted. Only your recovery phrase can "
                 "read them; we cannot.",
                 {"Back up now", "Turn off", "What if I lose my phrase?"},
                 {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(VaultCardTest, TurningOnShowsTheNewPhraseUntilTheUserWroteItDown)
{
    platform.reply("PUT", "/api/v1/vault", {.status = 204});
    showSignedIn();

    buttonNamed(card(), QStringLiteral("Turn on & get phrase"))->click();
    ASSERT_TRUE(settleUntil([this] { return phraseDialog() != nullptr; }));
    auto* dialog = phraseDialog();
    const QString phrase = dialog->phraseBox()->text();
    EXPECT_TRUE(RecoveryPhrase::isValid(phrase));
    EXPECT_TRUE(dialog->phraseBox()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(title(), QStringLiteral("Multi-device sync is on"));
    EXPECT_NE(QGuiApplication::clipboard()->text(), phrase) << "not copied without a click";

    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    settle();
    ASSERT_EQ(phraseDialog(), dialog) << "Escape and closing leave it open";
    EXPECT_TRUE(dialog->isVisible());

    dialog->doneButton()->click();
    settle();
    EXPECT_EQ(phraseDialog(), nullptr);
}

TEST_F(VaultCardTest, ACopiedPhraseLeavesTheClipboardAfterAMinuteUnlessSomethingElseWasCopied)
{
    auto* clipboardText = QGuiApplication::clipboard();
    for (const bool replacedMeanwhile : {false, true}) {
        RecoveryPhraseDialog dialog(kPhrase, clipboard);
        dialog.copyButton()->click();
        EXPECT_EQ(clipboardText->text(), kPhrase);
        timers->advance(SecretClipboard::kLifetime - std::chrono::seconds(1));
        EXPECT_EQ(clipboardText->text(), kPhrase) << "still there before the minute is up";
        if (replacedMeanwhile) {
            clipboardText->setText(QStringLiteral("something the user copied"));
        }
        timers->advance(std::chrono::seconds(1));
        EXPECT_EQ(clipboardText->text(), replacedMeanwhile ? QStringLiteral("something the user copied") : QString());
    }
}

TEST_F(VaultCardTest, ACopiedPhraseLeavesTheClipboardWhenTheProgramEndsFirst)
{
    auto early = std::make_unique<SecretClipboard>(timers);
    early->copy(kPhrase);
    timers->advance(std::chrono::seconds(10));
    early.reset();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(VaultCardTest, AFailedTurnOnShowsNoPhraseAndSaysWhy)
{
    platform.reply("PUT", "/api/v1/vault",
                   {.status = 503, .body = R"({"error":{"code":"unavailable","message":"Down."}})"});
    showSignedIn();

    buttonNamed(card(), QStringLiteral("Turn on & get phrase"))->click();
    ASSERT_TRUE(settleUntil([this] { return card()->errorLine()->isVisible(); }));

    EXPECT_EQ(card()->errorLine()->text(), QStringLiteral("Could not turn on sync: ApiException(unavailable): Down."));
    EXPECT_EQ(phraseDialog(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Multi-device sync is off"));
}

TEST_F(VaultCardTest, AWrongPhraseChangesNothing)
{
    serveVault(kPhrase, kBackup);
    showSignedIn();
    const auto before = device();

    restoreWith(kOtherPhrase);

    EXPECT_EQ(card()->errorLine()->text(), QStringLiteral("That phrase doesn't match this account's vault."));
    EXPECT_TRUE(card()->errorLine()->isVisible());
    EXPECT_EQ(device(), before);
    EXPECT_EQ(mailReplacements, 0);
    EXPECT_EQ(noticeBar(), nullptr);
}

TEST_F(VaultCardTest, ARestoreRenewsTheMailControllerAndCountsWhatCameBack)
{
    serveVault(kPhrase, kBackup);
    showSignedIn();
    const auto oldMail = mail;

    restoreWith(QStringLiteral(" LEGAL winner thank year wave sausage worth useful legal winner thank  yellow\n"));

    EXPECT_EQ(mailReplacements, 1);
    ASSERT_NE(noticeBar(), nullptr);
    EXPECT_EQ(noticeBar()->findChild<QLabel*>()->text(), QStringLiteral("3 credentials restored."));
    EXPECT_EQ(title(), QStringLiteral("Multi-device sync is on"));
    EXPECT_EQ(secret(QStringLiteral("mail_oauth_bob@gmail.com")), QStringLiteral("1//refresh"));
    ASSERT_NE(mail, oldMail);
    testing::await(mail->ensureRestored());
    EXPECT_EQ(mail->state().value().accounts, (QStringList{"ada+work@example.org", "bob@gmail.com"}))
        << "the new controller reads the restored accounts";
}

TEST_F(VaultCardTest, TheNoticeCountsInTheSingularOnlyForOne)
{
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("0 credentials restored.")},
        {1, QStringLiteral("1 credential restored.")},
        {2, QStringLiteral("2 credentials restored.")},
    };
    for (const auto& [count, notice] : cases) {
        EXPECT_EQ(VaultCard::restoredNotice(count), notice);
    }
}

TEST_F(VaultCardTest, AnEmptyPhraseOrCancelRestoresNothing)
{
    showSignedIn();
    const auto asked = platform.requests().size();
    for (const QString& button : {QStringLiteral("Restore"), QStringLiteral("Cancel")}) {
        buttonNamed(card(), QStringLiteral("Restore from phrase"))->click();
        settle();
        const QString typed = button == QStringLiteral("Restore") ? QStringLiteral("  ") : kPhrase;
        QTest::keyClicks(restoreDialog()->field(), typed);
        buttonNamed(restoreDialog(), button)->click();
        settle();
        EXPECT_EQ(restoreDialog(), nullptr);
    }
    EXPECT_EQ(platform.requests().size(), asked);
    EXPECT_EQ(mailReplacements, 0);
}

TEST_F(VaultCardTest, TurningOffDeletesTheVaultAtOnce)
{
    turnSyncOn();
    platform.reply("DELETE", "/api/v1/vault", {.status = 204});
    showSignedIn();

    buttonNamed(card(), QStringLiteral("Turn off"))->click();
    ASSERT_TRUE(settleUntil([this] { return title() == QStringLiteral("Multi-device sync is off"); }));

    EXPECT_FALSE(secret(QStringLiteral("vault_credential_key")));
    EXPECT_EQ(requestLines().back(), "DELETE /api/v1/vault");
}

TEST_F(VaultCardTest, TheLostPhraseDialogExplainsAndCloses)
{
    showScreen();
    buttonNamed(card(), QStringLiteral("What if I lose my phrase?"))->click();
    settle();
    auto* dialog = card()->findChild<LostPhraseDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("What if I lose my phrase?"));
    EXPECT_TRUE(testing::shownLabels(dialog).size() >= 2);
    buttonNamed(dialog, QStringLiteral("Got it"))->click();
    settle();
    EXPECT_EQ(card()->findChild<LostPhraseDialog*>(), nullptr);
}

} // namespace
} // namespace ostrel
