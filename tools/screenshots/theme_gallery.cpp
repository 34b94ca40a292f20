#include "theme_gallery.h"

#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/key_cap.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_menu.h"
#include "core/theme/ostrel_panel.h"
#include "core/theme/ostrel_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (auto* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch();
    return line;
}

QPushButton* button(const QString& text, const char* variant)
{
    auto* pushButton = new QPushButton(text);
    pushButton->setProperty("variant", QString::fromLatin1(variant));
    return pushButton;
}

QWidget* icons()
{
    const auto& theme = currentTheme();
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* name : {"inbox", "shield-check", "file-text", "star", "clock", "send", "archive", "trash-2",
                             "settings", "pen-line", "search", "refresh-cw", "sun", "moon", "monitor", "paperclip"}) {
        auto* label = new QLabel;
        label->setPixmap(ostrelPixmap(QString::fromLatin1(name), theme.muted, 18, 2.0));
        layout->addWidget(label);
    }
    layout->addStretch();
    return line;
}

} // namespace

QWidget* makeThemeGallery()
{
    const auto& theme = currentTheme();
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Shared elements"));
    title->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    layout->addWidget(title);

    auto* card = new OstrelPanel(nullptr, 10, false);
    auto* cardBody = new QLabel(QStringLiteral("A card: surface, 1-pixel line border, radius 10.\n"
                                               "Muted text sits below the main text."));
    card->setChild(cardBody, 14);
    auto* elevated = new OstrelPanel(nullptr, 12, true);
    elevated->setChild(new QLabel(QStringLiteral("An elevated panel with its soft shadow.")), 14);
    layout->addWidget(row({card, elevated}));

    layout->addWidget(row({new KeyCap(QStringLiteral("E")), new KeyCap(QStringLiteral("Shift")),
                           new KeyCap(QStringLiteral("R")), new KeyCap(QStringLiteral("Del")),
                           new KeyCap(QStringLiteral("Ctrl K"))}));

    layout->addWidget(row({
        new GradientAvatar(QStringLiteral("ann@example.com"), initialsFor(QStringLiteral("Ann Lee"), {}), 40),
        new GradientAvatar(QStringLiteral("bob@example.org"), initialsFor({}, QStringLiteral("bob@example.org")), 40),
        new GradientAvatar(QStringLiteral("carol@example.net"), initialsFor(QStringLiteral("Carol Diaz"), {}), 40),
        new GradientAvatar(QStringLiteral("dan@example.com"), initialsFor(QStringLiteral("Dan"), {}), 40),
        new GradientAvatar(QStringLiteral("eve@example.io"), initialsFor(QStringLiteral("Eve Park"), {}), 40),
        new GradientAvatar(QStringLiteral("fay@example.de"), initialsFor(QStringLiteral("Fay Gold"), {}), 40),
    }));

    layout->addWidget(icons());
    layout->addWidget(row({button(QStringLiteral("Connect"), "filled"), button(QStringLiteral("Cancel"), "outlined"),
                           button(QStringLiteral("Learn more"), "text")}));
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Search mail"));
    field->setFixedWidth(320);
    layout->addWidget(field);
    auto* error = new QLabel(QStringLiteral("Could not connect: the server refused the password."));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    layout->addWidget(error);
    layout->addStretch();
    return page;
}

QWidget* makeContextMenuDemo()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    const QList<MenuEntry> entries = {
        {QStringLiteral("reply"), QStringLiteral("Reply"), QStringLiteral("reply"), {QStringLiteral("R")}, false},
        {QStringLiteral("forward"), QStringLiteral("Forward"), QStringLiteral("forward"), {QStringLiteral("F")}, false},
        MenuEntry::separator(),
        {QStringLiteral("archive"), QStringLiteral("Archive"), QStringLiteral("archive"), {QStringLiteral("E")}, false},
        {QStringLiteral("snooze"), QStringLiteral("Snooze…"), QStringLiteral("clock"), {QStringLiteral("H")}, false},
        {QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("trash-2"), {QStringLiteral("Del")}, false},
        {QStringLiteral("spam"), QStringLiteral("Report spam"), QStringLiteral("octagon-alert"),
         {QStringLiteral("Shift"), QStringLiteral("J")}, false},
    };
    // Opened once the page is shown, near its right edge so it shifts left.
    QTimer::singleShot(0, page, [page, entries] {
        showOstrelContextMenu(page, page->mapToGlobal(QPoint(page->width() - 60, 40)), entries);
    });
    return page;
}

} // namespace ostrel
