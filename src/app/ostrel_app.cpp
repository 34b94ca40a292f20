#include "app/ostrel_app.h"

#include "app/object_graph.h"
#include "core/async/qt_timer.h"
#include "core/async/start_detached.h"
#include "core/desktop/system_opener.h"
#include "core/theme/plain_label.h"
#include "core/theme/snapshot_fade.h"
#include "features/composer/presentation/composer_sheet.h"
#include "features/composer/presentation/drafts_screen.h"
#include "features/mail/presentation/folders/folder_screen.h"
#include "features/mail/presentation/folders/starred_screen.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/mail/presentation/palette/command_palette.h"
#include "features/mail/presentation/screening/screening_screen.h"
#include "features/platform/presentation/platform_compose_actions.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/shell/presentation/account_identity.h"
#include "features/shell/presentation/adaptive_shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kThemeFadeMs = 200;
constexpr QSize kInitialSize(1280, 820);
constexpr QSize kMinimumSize(360, 480);
const QString kSupportAddress = QStringLiteral("support@ostrel.email");

ShellModel shellModelFor(const MailState& state, const SessionState& session)
{
    std::optional<AccountIdentity> platformAccount;
    if (session.isSignedIn() && session.session.account) {
        platformAccount = AccountIdentity {session.session.account->email, session.session.account->name};
    }
    return ShellModel {
        .unreadCount = state.unreadCount,
        .screeningCount = static_cast<int>(state.screening().size()),
        .account = accountIdentity(platformAccount, state.accounts),
    };
}

} // namespace

OstrelApp::OstrelApp(ObjectGraph& graph, bool systemIsDark, QWidget* parent)
    : QWidget(parent)
    , m_graph(graph)
    , m_systemIsDark(systemIsDark)
    , m_routes(makeRoutes())
    , m_location(RouteTable::kFirstLocation)
{
    setWindowTitle(QStringLiteral("Ostrel"));
    resize(kInitialSize);
    setMinimumSize(kMinimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    applyTheme(*qApp, m_systemIsDark ? ostrelDarkTheme() : ostrelLightTheme());
    m_graph.themeMode().watch(this, [this](ThemeMode mode) { applyThemeMode(mode); });
    watchMail();
    m_graph.storageNotice().watch(this, [this](const QString& notice) { showStorageNotice(notice); });
    // Seen before any widget: a text field would take Ctrl+K as "delete to
    // the end of the line".
    qApp->installEventFilter(this);
    rebuild();
    // The account row names the signed-in platform account, so the session
    // is worked out at start; a service out of reach leaves the mail account.
    m_graph.session()->state().watch(this, [this](const SessionState&) { updateShell(); });
    startDetached(this, m_graph.session()->start());
}

InboxContext OstrelApp::inboxContext()
{
    return InboxContext {
        .mail = m_graph.mail(),
        .queries = m_graph.mailQueries(),
        .selection = m_graph.selectedMessage(),
        .searchQuery = m_graph.searchQuery(),
        .clock = m_graph.clock(),
        .gmailAvailable = ObjectGraph::gmailAvailable(),
        .microsoftAvailable = ObjectGraph::microsoftAvailable(),
        .navigate = [this](const QString& path) { navigate(path); },
        .openBrowser = [](const QUrl& url) { openWithSystem(url); },
        .openFile = [](const QString& path) { return openWithSystem(QUrl::fromLocalFile(path)); },
        .chooseSavePath = [this](const QString& suggestedName) { return chooseSavePath(suggestedName); },
        .openComposer = [this](std::optional<ReplySeed> seed) { openComposer(std::nullopt, std::move(seed)); },
    };
}

SettingsContext OstrelApp::settingsContext()
{
    if (!m_clipboard) {
        m_clipboard = std::make_shared<SecretClipboard>(std::make_shared<QtTimerFactory>());
    }
    return SettingsContext{
        .session = m_graph.session(),
        .vault = m_graph.vaultSync(),
        .ai = m_graph.aiSettings(),
        .mail = m_graph.mail(),
        .queries = m_graph.mailQueries(),
        .testLocalModel = [this](QString endpoint) { return testConnectionOf(m_graph.localModel(endpoint)); },
        .clipboard = m_clipboard,
        .mailReplaced = [this] { replaceMail(); },
    };
}

void OstrelApp::watchMail()
{
    disconnect(m_mailWatch);
    m_mailWatch = m_graph.mail()->state().watch(this, [this](const MailState&) { updateShell(); });
}

ShellModel OstrelApp::shellModel() const
{
    return shellModelFor(m_graph.mail()->state().value(), m_graph.session()->state().value());
}

void OstrelApp::updateShell()
{
    m_shell->setModel(shellModel());
}

void OstrelApp::replaceMail()
{
    m_graph.discardMail();
    watchMail();
    rebuild();
}

RouteTable OstrelApp::makeRoutes()
{
    auto openDraft = [this](const LocalDraft& draft) { return openComposer(draft, std::nullopt); };
    auto folder = [this](FolderPage page) { return [this, page] { return new FolderScreen(inboxContext(), page); }; };
    return RouteTable({
        {QStringLiteral("/inbox"), [this] { return new InboxScreen(inboxContext()); }},
        {QStringLiteral("/screening"), [this] { return new ScreeningScreen(inboxContext()); }},
        {QStringLiteral("/drafts"),
            [this, openDraft] { return new DraftsScreen(m_graph.mail(), m_graph.mailQueries(), m_graph.clock(), openDraft); }},
        {QStringLiteral("/starred"), [this] { return new StarredScreen(inboxContext()); }},
        {QStringLiteral("/snoozed"), folder(snoozedPage())},
        {QStringLiteral("/sent"), folder(sentPage())},
        {QStringLiteral("/archive"), folder(archivePage())},
        {QStringLiteral("/trash"), folder(trashPage())},
        {QStringLiteral("/settings"), [this] { return new SettingsScreen(settingsContext()); }},
    });
}

void OstrelApp::navigate(const QString& location)
{
    const Route& route = m_routes.routeFor(location);
    m_location = route.path;
    m_page = route.makePage();
    m_shell->setPage(m_page, m_location);
}

bool OstrelApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_K && (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier) && widget
            && widget->window() == this) {
            openCommandPalette();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ComposerSheet* OstrelApp::openComposer(std::optional<LocalDraft> draft, std::optional<ReplySeed> seed)
{
    if (m_composer && !m_composer->isClosing()) {
        return m_composer;
    }
    ComposerSheet::Dependencies services{
        .mail = m_graph.mail(),
        .queries = m_graph.mailQueries(),
        .session = m_graph.session(),
        .ai =
            WritingAssistant::Dependencies{
                .intelligence = m_graph.intelligenceApi(),
                .aiSettings = m_graph.aiSettings(),
                .localModel = [this](const QString& endpoint) { return m_graph.localModel(endpoint); },
            },
        .actions = std::make_shared<PlatformComposeActions>(m_graph.platformApi(), m_graph.session()),
        .clock = m_graph.clock(),
        .pickFiles = [](QWidget* parent) { return QFileDialog::getOpenFileNames(parent, QStringLiteral("Attach files")); },
    };
    m_composer = ComposerSheet::open(this, std::move(services), std::move(draft), std::move(seed));
    return m_composer;
}

void OstrelApp::closeEvent(QCloseEvent* event)
{
    if (m_closing == Closing::done) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (m_closing == Closing::no) {
        m_closing = Closing::finishing;
        QTimer::singleShot(kSendOnQuitLimit, this, &OstrelApp::closeNow);
        startDetached(this, finishBeforeClosing(this, m_graph.mail(), m_composer));
    }
}

QCoro::Task<void> OstrelApp::finishBeforeClosing(
    QPointer<OstrelApp> window, std::shared_ptr<MailController> mail, QPointer<ComposerSheet> composer)
{
    try {
        if (composer && !composer->isClosing()) {
            co_await composer->dismiss();
        }
        co_await mail->sendWaitingNow();
    } catch (const std::exception&) {
        // What could not be stored or sent now waits for the next start.
    }
    if (window) {
        window->closeNow();
    }
}

void OstrelApp::closeNow()
{
    if (m_closing == Closing::done) {
        return;
    }
    m_closing = Closing::done;
    // Queued: a close asked for from within closeEvent is ignored.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void OstrelApp::openCommandPalette()
{
    auto search = [queries = m_graph.mailQueries()](QString text) { return queries->search(text); };
    showCommandPalette(this, std::move(search), [this](const StoredMessage& message) {
        if (m_location != RouteTable::kFirstLocation) {
            navigate(RouteTable::kFirstLocation);
        }
        if (auto* inbox = qobject_cast<InboxScreen*>(m_page.data())) {
            inbox->open(message);
        }
    });
}

void OstrelApp::rebuild()
{
    auto* shell = new AdaptiveShell;
    shell->setModel(shellModel());
    connect(shell, &AdaptiveShell::navigate, this, &OstrelApp::navigate);
    connect(
        shell, &AdaptiveShell::themeModeRequested, this, [this](ThemeMode mode) { m_graph.themeMode().publish(mode); });
    connect(shell, &AdaptiveShell::helpRequested, this, &OstrelApp::openHelp);
    connect(shell, &AdaptiveShell::composeRequested, this, [this] { openComposer(std::nullopt, std::nullopt); });
    if (m_shell) {
        layout()->replaceWidget(m_shell, shell);
        m_shell->deleteLater();
    } else {
        layout()->addWidget(shell);
    }
    m_shell = shell;
    navigate(m_location);
    if (m_storageNotice) {
        showStorageNotice(m_graph.storageNotice().value());
    }
}

void OstrelApp::applyThemeMode(ThemeMode mode)
{
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemIsDark);
    if (dark == currentTheme().dark) {
        return;
    }
    // The old look fades out over the new one.
    fadeFromSnapshot(this, kThemeFadeMs);
    applyTheme(*qApp, dark ? ostrelDarkTheme() : ostrelLightTheme());
    rebuild();
}

void OstrelApp::showStorageNotice(const QString& notice)
{
    if (!m_storageNotice) {
        m_storageNotice = new PlainLabel;
        m_storageNotice->setWordWrap(true);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_storageNotice);
    }
    const auto& theme = currentTheme();
    m_storageNotice->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 8px 16px;")
                                       .arg(withOpacity(theme.error, 0.12).name(QColor::HexArgb), theme.text.name()));
    m_storageNotice->setText(
        QStringLiteral("Mail is kept in memory only and is gone when Ostrel closes: %1.").arg(notice));
    m_storageNotice->setVisible(!notice.isEmpty());
}

void OstrelApp::openHelp()
{
    openWithSystem(QUrl(QStringLiteral("mailto:") + kSupportAddress));
}

QString OstrelApp::chooseSavePath(const QString& suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save attachment"), QDir(folder).filePath(suggestedName));
}

} // namespace ostrel
