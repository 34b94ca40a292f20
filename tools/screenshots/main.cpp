// Renders the app's screens with fixture data, in both themes, to PNG files,
// so that they can be looked at without running the app:
//   ostrel-screenshots DIR
#include "composer_fixtures.h"
#include "core/theme/ostrel_theme.h"
#include "features/mail/presentation/folders/folder_screen.h"
#include "inbox_fixtures.h"
#include "mail_fixtures.h"
#include "mail_page_fixtures.h"
#include "settings_fixtures.h"
#include "shell_fixtures.h"
#include "theme_gallery.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTextStream>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

constexpr int kSettleMs = 300;

struct Screen {
    QString name;
    QSize size;
    std::function<QWidget*()> make;
};

bool render(const Screen& screen, const QString& themeName, const QDir& directory)
{
    std::unique_ptr<QWidget> widget(screen.make());
    // Dialogs keep the size they choose.
    if (screen.size.isValid()) {
        widget->resize(screen.size);
    }
    widget->show();
    // Lets opening animations finish.
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    const QString path = directory.filePath(QStringLiteral("%1-%2.png").arg(screen.name, themeName));
    const bool saved = widget->grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: ostrel-screenshots DIR\n";
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "ostrel-screenshots: cannot create " << directory.path() << '\n';
        return 1;
    }
    const std::vector<Screen> screens = {
        {QStringLiteral("theme-gallery"), QSize(760, 520), [] { return ostrel::makeThemeGallery(); }},
        {QStringLiteral("context-menu"), QSize(520, 380), [] { return ostrel::makeContextMenuDemo(); }},
        {QStringLiteral("message-list"), QSize(384, 640), [] { return ostrel::makeMessageListFixture(); }},
        {QStringLiteral("inbox-desktop"), QSize(1400, 860), [] { return ostrel::makeInboxFixture(); }},
        {QStringLiteral("inbox-reading"), QSize(1400, 860),
         [] { return ostrel::makeInboxFixture(QStringLiteral("3")); }},
        {QStringLiteral("inbox-conversation"), QSize(1400, 860),
         [] { return ostrel::makeInboxFixture(QStringLiteral("1")); }},
        {QStringLiteral("inbox-html"), QSize(1100, 760), [] { return ostrel::makeInboxFixture(QStringLiteral("6")); }},
        {QStringLiteral("inbox-search"), QSize(1100, 760),
         [] { return ostrel::makeInboxFixture({}, QStringLiteral("zebra")); }},
        {QStringLiteral("inbox-narrow"), QSize(420, 760), [] { return ostrel::makeNarrowInboxFixture(); }},
        {QStringLiteral("reader-narrow"), QSize(420, 760),
         [] { return ostrel::makeNarrowInboxFixture(QStringLiteral("3")); }},
        {QStringLiteral("connect-prompt"), QSize(900, 640),
         [] { return ostrel::makeConnectPromptFixture(ostrel::ConnectPromptFixture::withoutSignIn); }},
        {QStringLiteral("connect-prompt-sign-in"), QSize(900, 640),
         [] { return ostrel::makeConnectPromptFixture(ostrel::ConnectPromptFixture::withSignIn); }},
        {QStringLiteral("connect-prompt-signing-in"), QSize(900, 640),
         [] { return ostrel::makeConnectPromptFixture(ostrel::ConnectPromptFixture::signingIn); }},
        {QStringLiteral("imap-dialog"), QSize(), [] { return ostrel::makeImapDialogFixture(); }},
        {QStringLiteral("snooze-dialog"), QSize(), [] { return ostrel::makeSnoozeDialogFixture(); }},
        {QStringLiteral("archive"), QSize(1200, 760),
         [] { return ostrel::makeFolderFixture(ostrel::archivePage(), QStringLiteral("/archive")); }},
        {QStringLiteral("snoozed"), QSize(1200, 760),
         [] { return ostrel::makeFolderFixture(ostrel::snoozedPage(), QStringLiteral("/snoozed")); }},
        {QStringLiteral("sent"), QSize(1200, 760),
         [] { return ostrel::makeFolderFixture(ostrel::sentPage(), QStringLiteral("/sent")); }},
        {QStringLiteral("trash-empty"), QSize(1200, 760),
         [] { return ostrel::makeFolderFixture(ostrel::trashPage(), QStringLiteral("/trash")); }},
        {QStringLiteral("starred"), QSize(1200, 760), [] { return ostrel::makeStarredFixture(); }},
        {QStringLiteral("screening"), QSize(1200, 860), [] { return ostrel::makeScreeningFixture(); }},
        {QStringLiteral("screening-decided"), QSize(1200, 860), [] { return ostrel::makeScreeningFixture(true); }},
        {QStringLiteral("screening-narrow"), QSize(420, 860), [] { return ostrel::makeScreeningFixture(); }},
        {QStringLiteral("screening-no-account"), QSize(1200, 760),
         [] { return ostrel::makeNoAccountScreeningFixture(); }},
        {QStringLiteral("domain-block-dialog"), QSize(), [] { return ostrel::makeDomainBlockDialogFixture(); }},
        {QStringLiteral("reader-hostile"), QSize(1300, 820), [] { return ostrel::makeHostileReaderFixture(); }},
        {QStringLiteral("attachment-warning"), QSize(),
         [] { return ostrel::makeRunnableAttachmentWarningFixture(); }},
        {QStringLiteral("link-question"), QSize(), [] { return ostrel::makeOtherHostQuestionFixture(); }},
        {QStringLiteral("missing-attachment-question"), QSize(),
         [] { return ostrel::makeMissingAttachmentQuestionFixture(); }},
        {QStringLiteral("oversize-question"), QSize(), [] { return ostrel::makeOversizeQuestionFixture(); }},
        {QStringLiteral("search-page-narrow"), QSize(420, 760),
         [] { return ostrel::makeSearchPageFixture(QStringLiteral("trail")); }},
        {QStringLiteral("command-palette"), QSize(1300, 820),
         [] { return ostrel::makeCommandPaletteFixture(QStringLiteral("in")); }},
        {QStringLiteral("composer-new"), QSize(1300, 860),
         [] { return ostrel::makeComposerFixture(ostrel::ComposerFixture::newMessage); }},
        {QStringLiteral("composer-reply-suggestion"), QSize(1300, 860),
         [] { return ostrel::makeComposerFixture(ostrel::ComposerFixture::replyWithSuggestion); }},
        {QStringLiteral("composer-error-narrow"), QSize(420, 760),
         [] { return ostrel::makeComposerFixture(ostrel::ComposerFixture::sendError); }},
        {QStringLiteral("drafts"), QSize(1200, 760), [] { return ostrel::makeDraftsFixture(); }},
        {QStringLiteral("drafts-narrow"), QSize(420, 760), [] { return ostrel::makeDraftsFixture(); }},
        {QStringLiteral("new-writing-action-dialog"), QSize(),
         [] { return ostrel::makeNewWritingActionDialogFixture(); }},
        {QStringLiteral("settings-signed-out"), QSize(1200, 1000),
         [] { return ostrel::makeSettingsFixture(ostrel::SettingsFixture::signedOut); }},
        {QStringLiteral("settings-signed-in"), QSize(1200, 1400),
         [] { return ostrel::makeSettingsFixture(ostrel::SettingsFixture::signedIn); }},
        {QStringLiteral("settings-narrow"), QSize(420, 1700),
         [] { return ostrel::makeSettingsFixture(ostrel::SettingsFixture::signedIn); }},
        {QStringLiteral("sign-in-dialog"), QSize(), [] { return ostrel::makeSignInDialogFixture(); }},
        {QStringLiteral("signature-dialog"), QSize(), [] { return ostrel::makeSignatureDialogFixture(); }},
        {QStringLiteral("signature-dialog-empty"), QSize(), [] { return ostrel::makeSignatureDialogFixture(true); }},
        {QStringLiteral("ai-key-dialog"), QSize(), [] { return ostrel::makeAiKeyDialogFixture(); }},
        {QStringLiteral("local-model-dialog"), QSize(), [] { return ostrel::makeLocalModelDialogFixture(); }},
        {QStringLiteral("recovery-phrase-dialog"), QSize(), [] { return ostrel::makeRecoveryPhraseDialogFixture(); }},
        {QStringLiteral("restore-phrase-dialog"), QSize(), [] { return ostrel::makeRestorePhraseDialogFixture(); }},
        {QStringLiteral("lost-phrase-dialog"), QSize(), [] { return ostrel::makeLostPhraseDialogFixture(); }},
        {QStringLiteral("shell-wide"), QSize(1200, 760),
         [] { return ostrel::makeShellFixture(QStringLiteral("/starred")); }},
        {QStringLiteral("shell-narrow"), QSize(420, 760),
         [] { return ostrel::makeShellFixture(QStringLiteral("/starred")); }},
    };
    bool allSaved = true;
    for (const auto& [themeName, theme] : {std::pair{QStringLiteral("light"), ostrel::ostrelLightTheme()},
                                           std::pair{QStringLiteral("dark"), ostrel::ostrelDarkTheme()}}) {
        ostrel::applyTheme(application, theme);
        for (const auto& screen : screens) {
            allSaved = render(screen, themeName, directory) && allSaved;
        }
    }
    return allSaved ? 0 : 1;
}
