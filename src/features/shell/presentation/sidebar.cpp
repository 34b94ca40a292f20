#include "features/shell/presentation/sidebar.h"

#include "core/theme/elided_label.h"
#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_menu.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/theme_widgets.h"
#include "features/shell/presentation/navigation_item.h"
#include "features/shell/presentation/shell_destinations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kMarginX = 12;
constexpr int kMarginTop = 16;
constexpr int kMarginBottom = 12;
constexpr int kMarkSize = 30;
constexpr int kMarkRadius = 8;
constexpr int kComposeSize = 34;
constexpr int kComposeIcon = 16;
constexpr int kAvatarSize = 34;
constexpr int kGroupGap = 6;

QPixmap roundedMark(qreal devicePixelRatio)
{
    const QPixmap source(QStringLiteral(":/assets/branding/ostrel-mark.png"));
    const int pixels = qRound(kMarkSize * devicePixelRatio);
    QPixmap mark(pixels, pixels);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), kMarkRadius * devicePixelRatio, kMarkRadius * devicePixelRatio);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, pixels, pixels), source);
    painter.end();
    mark.setDevicePixelRatio(devicePixelRatio);
    return mark;
}

} // namespace

Sidebar::Sidebar(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginX, kMarginTop, kMarginX, kMarginBottom);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addSpacing(18);
    for (const auto& destination : sidebarDestinations()) {
        if (destination.gapBefore) {
            layout->addSpacing(kGroupGap);
        }
        auto* item = new NavigationItem(destination.icon, destination.label);
        connect(item, &NavigationItem::clicked, this, [this, path = destination.path] { Q_EMIT navigate(path); });
        layout->addWidget(item);
        m_items.push_back(item);
    }
    layout->addStretch();
    layout->addWidget(makeThemeButtons());
    layout->addSpacing(8);
    layout->addWidget(dividerLine());
    layout->addSpacing(12);
    layout->addWidget(makeAccountRow());
    layout->addSpacing(4);
}

QWidget* Sidebar::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* mark = new PlainLabel;
    mark->setPixmap(roundedMark(devicePixelRatioF()));
    mark->setFixedSize(kMarkSize, kMarkSize);
    row->addWidget(mark);
    row->addSpacing(9);
    auto* name = new PlainLabel(QStringLiteral("ostrel"));
    name->setFont(OstrelTheme::font(21, QFont::Normal, 0.4));
    row->addWidget(name);
    row->addStretch();
    auto* compose = new QPushButton;
    compose->setFixedSize(kComposeSize, kComposeSize);
    compose->setIcon(ostrelIcon(QStringLiteral("pen-line"), currentTheme().onAccent, kComposeIcon));
    compose->setIconSize(QSize(kComposeIcon, kComposeIcon));
    setPlainToolTip(compose, QStringLiteral("Compose"));
    compose->setAccessibleName(QStringLiteral("Compose"));
    compose->setCursor(Qt::PointingHandCursor);
    compose->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                               .arg(currentTheme().accent.name()));
    connect(compose, &QPushButton::clicked, this, &Sidebar::composeRequested);
    row->addWidget(compose);
    return header;
}

QWidget* Sidebar::makeThemeButtons()
{
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* light = flatIconButton(QStringLiteral("sun"), QStringLiteral("Light theme"), 16);
    auto* dark = flatIconButton(QStringLiteral("moon"), QStringLiteral("Dark theme"), 16);
    connect(light, &QToolButton::clicked, this, [this] { Q_EMIT themeModeRequested(ThemeMode::light); });
    connect(dark, &QToolButton::clicked, this, [this] { Q_EMIT themeModeRequested(ThemeMode::dark); });
    row->addWidget(light);
    row->addWidget(dark);
    row->addStretch();
    return buttons;
}

QWidget* Sidebar::makeAccountRow()
{
    m_accountRow = new QWidget;
    auto* row = new QHBoxLayout(m_accountRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_avatar = new GradientAvatar(QString(), QString(), kAvatarSize);
    row->addWidget(m_avatar);
    row->addSpacing(10 - 4);  // the avatar keeps 4 pixels for its shadow
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    m_accountName = new ElidedLabel;
    m_accountName->setFont(OstrelTheme::font(13, QFont::DemiBold));
    m_accountAddress = new ElidedLabel;
    m_accountAddress->setFont(OstrelTheme::font(11));
    m_accountAddress->setColor(currentTheme().muted);
    text->addWidget(m_accountName);
    text->addWidget(m_accountAddress);
    row->addLayout(text, 1);
    m_accountMenuButton = flatIconButton(QStringLiteral("ellipsis"), QStringLiteral("Account menu"), 16);
    connect(m_accountMenuButton, &QToolButton::clicked, this, &Sidebar::showAccountMenu);
    row->addWidget(m_accountMenuButton);
    m_accountRow->hide();
    return m_accountRow;
}

void Sidebar::showAccountMenu()
{
    const QList<MenuEntry> entries = {
        {QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("settings"), {}, false},
        {QStringLiteral("help"), QStringLiteral("Help & feedback"), QStringLiteral("life-buoy"), {}, false},
    };
    m_scope.start(chooseFromAccountMenu(entries, m_accountMenuButton->mapToGlobal(QPoint(0, 0))));
}

QCoro::Task<void> Sidebar::chooseFromAccountMenu(QList<MenuEntry> entries, QPoint at)
{
    const auto choice = co_await m_scope.within(showOstrelContextMenu(this, at, std::move(entries)));
    if (choice == QStringLiteral("settings")) {
        Q_EMIT navigate(QStringLiteral("/settings"));
    } else if (choice == QStringLiteral("help")) {
        Q_EMIT helpRequested();
    }
}

void Sidebar::setLocation(const QString& location)
{
    const auto& destinations = sidebarDestinations();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->setSelected(location.startsWith(destinations[i].path));
    }
}

void Sidebar::setModel(const ShellModel& model)
{
    const auto& destinations = sidebarDestinations();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        std::optional<int> counter;
        if (destinations[i].path == QStringLiteral("/inbox") && model.unreadCount >= 1) {
            counter = model.unreadCount;
        } else if (destinations[i].path == QStringLiteral("/screening") && model.screeningCount != 0) {
            counter = model.screeningCount;
        }
        m_items[i]->setCounter(counter);
    }
    if (model.account == m_account) {
        return;
    }
    m_account = model.account;
    m_accountRow->setVisible(m_account.has_value());
    if (m_account) {
        m_avatar->setPerson(m_account->address, initialsFor(m_account->name, m_account->address));
        m_accountName->setText(m_account->name);
        m_accountAddress->setText(m_account->address);
    }
}

} // namespace ostrel
