/*
 * Builds a row of leading widget, text column and trailing widgets, and turns pointer and keyboard
 * input into a clicked signal. The constructor fixes the texts and their wrapping mode; the
 * leading and trailing parts are added to the same horizontal layout later. The clickable flag
 * gates both the highlight and the signal, while hover is tracked regardless of it. Events that do
 * not count as a click go on to QWidget.
 */
#include "core/theme/list_tile.h"

#include "core/theme/elided_label.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;
constexpr int kLeadingGap = 14;
constexpr int kIconSize = 18;
constexpr qreal kTitlePoints = 13.5;
constexpr qreal kSubtitlePoints = 12.5;
// The hover background sits inside the card's rounded frame.
constexpr int kHoverInset = 4;
constexpr int kHoverRadius = 8;
constexpr qreal kHoverOpacity = 0.04;

// Returns a widget without a parent; adding it to the tile's layout gives it one. The two modes
// yield unrelated classes, so textOf has to tell them apart again.
QWidget* textLine(const QString& text, const QFont& font, const QColor& color, ListTile::Lines lines)
{
    if (lines == ListTile::Lines::one) {
        auto* label = new ElidedLabel;
        label->setFont(font);
        label->setColor(color);
        label->setText(text);
        return label;
    }
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QString textOf(const QWidget* line)
{
    // ElidedLabel has no Q_OBJECT and so cannot be the target of qobject_cast. The code tests for
    // QLabel instead and takes a non-null widget that fails the test for an ElidedLabel; a third
    // kind of line would need its own case here.
    if (const auto* label = qobject_cast<const QLabel*>(line)) {
        return label->text();
    }
    return line ? static_cast<const ElidedLabel*>(line)->text() : QString();
}

} // namespace

ListTile::ListTile(const QString& title, const std::optional<QString>& subtitle, Lines lines, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(textLine(title, OstrelTheme::font(kTitlePoints, QFont::Medium), currentTheme().text, lines))
{
    m_row->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    m_row->setSpacing(kLeadingGap);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    // The optional decides, not the text: an empty string still creates a second line and makes
    // hasSubtitle() true.
    if (subtitle) {
        m_subtitle = textLine(*subtitle, OstrelTheme::font(kSubtitlePoints), currentTheme().muted, lines);
        texts->addWidget(m_subtitle);
    }
    // The stretch of 1 gives the texts all the spare width, which pushes trailing widgets to the
    // right edge.
    m_row->addLayout(texts, 1);
}

void ListTile::setIcon(const QString& name)
{
    auto* icon = new PlainLabel;
    // Rendered for the device pixel ratio at the time of the call, so the 18-pixel icon is 36 real
    // pixels wide at a ratio of 2.
    icon->setPixmap(ostrelPixmap(name, currentTheme().muted, kIconSize, devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    setLeading(icon);
}

void ListTile::setLeading(QWidget* widget)
{
    // Taking a widget out of a layout does not delete it, so the old one is disposed of here. The
    // deletion is deferred, which lets a signal handler of the old widget replace it.
    if (m_leading) {
        m_row->removeWidget(m_leading);
        m_leading->deleteLater();
    }
    m_leading = widget;
    // A one-line tile centres its icon; a taller one keeps it by the title.
    m_row->insertWidget(0, widget, 0, hasSubtitle() ? Qt::AlignTop : Qt::AlignVCenter);
}

void ListTile::addTrailing(QWidget* widget)
{
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void ListTile::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Tab focus only: a mouse press does not focus the tile, so the highlight does not linger
    // after the pointer has left.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    update();
}

QString ListTile::title() const
{
    return textOf(m_title);
}

QString ListTile::subtitle() const
{
    return textOf(m_subtitle);
}

void ListTile::paintEvent(QPaintEvent*)
{
    // Keyboard focus gets the same highlight as hover, so a tile reached with Tab is visible.
    if (!m_clickable || !(m_hovered || hasFocus())) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(currentTheme().text, kHoverOpacity));
    // The inset is 4 at the sides but 2 above and below: a tile of 300 by 50 gets a background of
    // 292 by 46.
    painter.drawRoundedRect(rect().adjusted(kHoverInset, kHoverInset / 2, -kHoverInset, -kHoverInset / 2), kHoverRadius,
                            kHoverRadius);
}

void ListTile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Recorded even when the tile is not clickable, so that setClickable(true) under a resting
    // pointer shows the highlight at once.
    m_hovered = true;
    update();
}

void ListTile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void ListTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, wherever the pointer is by then. The
    // rectangle test lets the user cancel by dragging off the tile. Returning without the base
    // call keeps the event accepted; QWidget's handler would pass it on to the parent.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListTile::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad, so both are needed.
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (m_clickable && press) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ostrel
