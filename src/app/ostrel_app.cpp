#include "app/ostrel_app.h"

#include "app/object_graph.h"
#include "app/placeholder_page.h"
#include "features/shell/presentation/adaptive_shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kThemeFadeMs = 200;
constexpr QSize kInitialSize(1280, 820);
constexpr QSize kMinimumSize(360, 480);
const QString kSupportAddress = QStringLiteral("support@ostrel.email");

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
    rebuild();
}

RouteTable OstrelApp::makeRoutes()
{
    auto placeholder = [](const QString& title) { return [title] { return new PlaceholderPage(title); }; };
    return RouteTable({
        {QStringLiteral("/inbox"), placeholder(QStringLiteral("Inbox"))},
        {QStringLiteral("/screening"), placeholder(QStringLiteral("Screening"))},
        {QStringLiteral("/drafts"), placeholder(QStringLiteral("Drafts"))},
        {QStringLiteral("/starred"), placeholder(QStringLiteral("Starred"))},
        {QStringLiteral("/snoozed"), placeholder(QStringLiteral("Snoozed"))},
        {QStringLiteral("/sent"), placeholder(QStringLiteral("Sent"))},
        {QStringLiteral("/archive"), placeholder(QStringLiteral("Archive"))},
        {QStringLiteral("/trash"), placeholder(QStringLiteral("Trash"))},
        {QStringLiteral("/settings"), placeholder(QStringLiteral("Settings"))},
    });
}

void OstrelApp::navigate(const QString& location)
{
    const Route& route = m_routes.routeFor(location);
    m_location = route.path;
    m_shell->setPage(route.makePage(), m_location);
}

void OstrelApp::rebuild()
{
    auto* shell = new AdaptiveShell;
    connect(shell, &AdaptiveShell::navigate, this, &OstrelApp::navigate);
    connect(shell, &AdaptiveShell::themeModeRequested, this, [this](ThemeMode mode) { m_graph.themeMode().publish(mode); });
    connect(shell, &AdaptiveShell::helpRequested, this, &OstrelApp::openHelp);
    if (m_shell) {
        layout()->replaceWidget(m_shell, shell);
        m_shell->deleteLater();
    } else {
        layout()->addWidget(shell);
    }
    m_shell = shell;
    navigate(m_location);
}

void OstrelApp::applyThemeMode(ThemeMode mode)
{
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemIsDark);
    if (dark == currentTheme().dark) {
        return;
    }
    // The old look fades out over the new one.
    auto* before = new QLabel(this);
    before->setPixmap(grab());
    before->setGeometry(rect());
    applyTheme(*qApp, dark ? ostrelDarkTheme() : ostrelLightTheme());
    rebuild();
    before->show();
    before->raise();
    auto* opacity = new QGraphicsOpacityEffect(before);
    before->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", before);
    fade->setDuration(kThemeFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, before, &QObject::deleteLater);
    fade->start();
}

void OstrelApp::openHelp()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + kSupportAddress));
}

} // namespace ostrel
