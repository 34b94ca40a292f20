#include "core/theme/theme_widgets.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include <QFrame>
#include <QToolButton>

namespace ostrel {

QToolButton* flatIconButton(const QString& icon, const QString& tooltip, int iconSize)
{
    auto* button = new QToolButton;
    button->setIcon(ostrelIcon(icon, currentTheme().muted, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* dividerLine(Qt::Orientation orientation)
{
    auto* line = new QFrame;
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
    }
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(currentTheme().line.name()));
    return line;
}

} // namespace ostrel
