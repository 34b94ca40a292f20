#include "core/theme/message_bar.h"

#include "core/theme/ostrel_theme.h"

#include <QLabel>
#include <QTimer>

namespace ostrel {

namespace {

constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;
const char* const kObjectName = "ostrelMessageBar";

} // namespace

QWidget* showMessageBar(QWidget* window, const QString& text, int durationMs)
{
    QWidget* host = window->window();
    if (auto* previous = host->findChild<QLabel*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly)) {
        previous->deleteLater();
    }
    const auto& theme = currentTheme();
    auto* bar = new QLabel(text, host);
    bar->setObjectName(QString::fromLatin1(kObjectName));
    bar->setWordWrap(true);
    bar->setFont(OstrelTheme::font(13.5));
    bar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px 16px; }")
                           .arg(theme.text.name(), theme.background.name()));
    bar->setMaximumWidth(std::min(kMaxWidth, host->width() - 2 * kBottomGap));
    bar->adjustSize();
    bar->move((host->width() - bar->width()) / 2, host->height() - bar->height() - kBottomGap);
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
    return bar;
}

} // namespace ostrel
