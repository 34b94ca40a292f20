/*
 * Builds small widgets in a common look, and gives list views the settings that painted rows need.
 * The widgets come back without a parent, so the caller must place them in a layout or give them
 * an owner. Colours are read from the current theme while building and fixed into icons and style
 * sheets, so a widget has to be built again to take on another theme.
 */
#include "core/theme/theme_widgets.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include "core/theme/elided_label.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

QToolButton* flatIconButton(const QString& icon, const QString& tooltip, int iconSize)
{
    auto* button = new QToolButton;
    button->setIcon(ostrelIcon(icon, currentTheme().muted, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    setPlainToolTip(button, tooltip);
    // Gets the raw text, since the tool tip itself holds escaped markup.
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
    // name() yields #rrggbb without alpha, which loses nothing for the opaque line colours of the
    // two themes.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(currentTheme().line.name()));
    return line;
}

QWidget* pageTitleBar(const QString& title)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 16, 20, 10);
    auto* label = new ElidedLabel;
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(OstrelTheme::font(17, QFont::DemiBold, -0.2));
    label->setText(title);
    row->addWidget(label, 1);
    return bar;
}

void makeRowList(QListView& view)
{
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setFocusPolicy(Qt::NoFocus);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    // Delivers moves with no button pressed; RowButtonListView depends on this for its hover look
    // and cursor.
    view.setMouseTracking(true);
    view.viewport()->setAttribute(Qt::WA_Hover);
    // Together with the transparent style sheet below, lets the page behind show between the rows.
    view.viewport()->setAutoFillBackground(false);
    view.setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

QLabel* mutedLine(const QString& text)
{
    auto* line = new PlainLabel(text);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setFont(OstrelTheme::font(13.5));
    line->setStyleSheet(QStringLiteral("color: %1; padding: 0 24px;").arg(currentTheme().muted.name()));
    return line;
}

QLabel* sectionLabel(const QString& text)
{
    // The capitals are stored in the label, so its text() differs from the string passed in.
    auto* label = new PlainLabel(text.toUpper());
    label->setFont(OstrelTheme::font(11, QFont::DemiBold, 1.2));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    return label;
}

QWidget* centredIn(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Equal stretches above and below share the spare height. The content becomes a child of the
    // page and is deleted with it.
    layout->addStretch();
    layout->addWidget(content);
    layout->addStretch();
    return page;
}

} // namespace ostrel
