/*
 * Shows a short message as a child widget floating over the bottom of a top-level window. Showing
 * a bar first clears the earlier ones, then builds the row, sizes it and only then positions it. A
 * bar ends by its timer, its buttons or a later bar, and each of these uses deleteLater, so
 * overlapping requests are harmless and a handler can finish before its bar is gone.
 */
#include "core/theme/message_bar.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace ostrel {

namespace {

constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;
// Used both as the style sheet selector and as the key by which clearMessageBars finds bars, so a
// bar must carry this name.
const QString kObjectName = QStringLiteral("ostrelMessageBar");

QPushButton* actionButton(const MessageBarAction& action, QFrame* bar)
{
    auto* button = new QPushButton(action.label);
    button->setObjectName(QStringLiteral("messageBarAction"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(OstrelTheme::font(13.5, QFont::DemiBold));
    // The bar's background is the theme's text colour, so the accent is shifted the opposite way
    // from the theme: darker in a dark theme, lighter in a light one.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 0 6px; }")
                              .arg(currentTheme().dark ? currentTheme().accent.darker(130).name()
                                                       : currentTheme().accent.lighter(150).name()));
    // The bar is only marked for deletion before the action runs, so the button and this lambda
    // outlive the call. The action may itself show a new bar. An empty function is skipped, since
    // calling it would throw.
    QObject::connect(button, &QPushButton::clicked, bar, [run = action.run, bar] {
        bar->deleteLater();
        if (run) {
            run();
        }
    });
    return button;
}

QToolButton* closeButton(QFrame* bar)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("messageBarClose"));
    setPlainToolTip(button, QStringLiteral("Close"));
    button->setAccessibleName(QStringLiteral("Close"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIcon(ostrelIcon(QStringLiteral("x"), withOpacity(currentTheme().background, 0.8), 14));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    QObject::connect(button, &QToolButton::clicked, bar, &QObject::deleteLater);
    return button;
}

} // namespace

QWidget* showMessageBar(QWidget* window, const QString& text, MessageBarOptions options)
{
    // Any widget inside the window may be passed; the bar is attached to its top-level window.
    QWidget* host = window->window();
    clearMessageBars(host);
    const auto& theme = currentTheme();
    auto* bar = new QFrame(host);
    bar->setObjectName(kObjectName);
    // The selector names the bar, because QLabel is a QFrame too and a bare QFrame rule would also
    // style the text.
    bar->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }").arg(kObjectName, theme.text.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, options.persist ? 8 : 16, 8);
    row->setSpacing(10);
    auto* label = new PlainLabel(text);
    label->setFont(OstrelTheme::font(13.5));
    label->setStyleSheet(QStringLiteral("color: %1; padding: 2px 0;").arg(theme.background.name()));
    // One line while it fits; longer texts wrap within the bar's widest.
    constexpr int kRoomForButtons = 140;
    // Measured after the font is set, as the width depends on it. The limit is 560 - 140 = 420
    // pixels; only wider texts wrap.
    label->setWordWrap(label->fontMetrics().horizontalAdvance(text) > kMaxWidth - kRoomForButtons);
    row->addWidget(label, 1);
    if (options.action) {
        row->addWidget(actionButton(*options.action, bar));
    }
    if (options.persist) {
        row->addWidget(closeButton(bar));
    }
    // Keeps a gap of 24 at each side in a narrow window: a host 500 wide limits the bar to 452.
    bar->setMaximumWidth(std::min(kMaxWidth, host->width() - 2 * kBottomGap));
    // The size must be settled before the move, which uses it. In a 1000 by 700 window, a bar of
    // 300 by 40 lands at x 350 and y 636.
    bar->adjustSize();
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - kBottomGap);
    // A child added to a window already on screen stays hidden until shown explicitly, and raising
    // it puts it above its siblings.
    bar->show();
    bar->raise();
    if (!options.persist) {
        // With the bar as context, the timer does nothing if the bar has been deleted before it
        // fires.
        QTimer::singleShot(options.durationMs, bar, &QObject::deleteLater);
    }
    return bar;
}

void clearMessageBars(QWidget* window)
{
    for (auto* bar : window->window()->findChildren<QFrame*>(kObjectName, Qt::FindDirectChildrenOnly)) {
        // Hidden at once, so a replacement never shows beside it.
        bar->hide();
        bar->deleteLater();
    }
}

} // namespace ostrel
