#pragma once

#include "app/route_table.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/theme_mode.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/settings/presentation/settings_context.h"
#include "features/shell/presentation/shell_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class QLabel;

namespace ostrel {

class AdaptiveShell;
class ComposerSheet;
class ObjectGraph;

// The application window "Ostrel": the shell with the page of the current
// route, in the theme that the theme mode entry asks for.
class OstrelApp : public QWidget {
    Q_OBJECT
public:
    // `systemIsDark` is what "follow the system" means on this desktop.
    OstrelApp(ObjectGraph& graph, bool systemIsDark, QWidget* parent = nullptr);

    void navigate(const QString& location);
    const QString& location() const { return m_location; }
    AdaptiveShell* shell() const { return m_shell; }

    // The compose window over this window: empty, on a stored draft or
    // answering a message; the one already open when there is one.
    ComposerSheet* openComposer(std::optional<LocalDraft> draft, std::optional<ReplySeed> seed);
    // Asks where to save an attachment, in the downloads folder by default.
    QString chooseSavePath(const QString& suggestedName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Before the window closes, an open compose window is saved as a draft
    // and the messages still in their undo window are sent (for at most
    // kSendOnQuitLimit; what has not gone by then goes at the next start).
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr std::chrono::seconds kSendOnQuitLimit {10};

    // The close path: the work above, then the close itself, once. Static:
    // the time limit may close the window before the work ends.
    enum class Closing { no, finishing, done };
    static QCoro::Task<void> finishBeforeClosing(
        QPointer<OstrelApp> window, std::shared_ptr<MailController> mail, QPointer<ComposerSheet> composer);
    void closeNow();

    RouteTable makeRoutes();
    void applyThemeMode(ThemeMode mode);
    // Rebuilds the shell and the page in the current theme.
    void rebuild();
    void openHelp();
    InboxContext inboxContext();
    SettingsContext settingsContext();
    // The shell follows the mail controller of the moment.
    void watchMail();
    // The counters and the account row from the mail state and the sign-in.
    ShellModel shellModel() const;
    void updateShell();
    // A vault restore put accounts into the store: a new mail controller
    // reads them, and the pages are rebuilt over it.
    void replaceMail();
    // Ctrl/Meta+K anywhere in the window: the message chosen shows in the inbox.
    void openCommandPalette();
    // The lasting line above the window while mail is kept in memory only.
    void showStorageNotice(const QString& notice);

    ObjectGraph& m_graph;
    bool m_systemIsDark;
    RouteTable m_routes;
    QString m_location;
    AdaptiveShell* m_shell = nullptr;
    QPointer<QWidget> m_page;
    QLabel* m_storageNotice = nullptr;
    QPointer<ComposerSheet> m_composer;
    Closing m_closing = Closing::no;
    QMetaObject::Connection m_mailWatch;
    std::shared_ptr<SecretClipboard> m_clipboard;
};

} // namespace ostrel
