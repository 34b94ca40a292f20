#include "core/theme/context_menu_panel.h"

#include "core/theme/key_cap.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int kRadius = 12;
constexpr int kVerticalPadding = 6;
constexpr int kRowInset = 6;
constexpr qreal kRowRadius = 8;
constexpr int kRowPaddingX = 10;
constexpr int kIconSize = 16;
constexpr int kIconGap = 11;
constexpr int kKeyGap = 3;
constexpr int kSeparatorIndent = 12;
constexpr qreal kSeparatorOpacity = 0.7;
constexpr qreal kIconOpacity = 0.75;
constexpr qreal kHoverOpacity = 0.08;
constexpr int kHoverFadeMs = 120;
constexpr int kOpeningMs = 140;
constexpr qreal kOpeningScale = 0.96;

} // namespace

ContextMenuPanel::ContextMenuPanel(QList<MenuEntry> entries, QWidget* parent)
    : OstrelPanel(parent, kRadius, true)
    , m_entries(std::move(entries))
    , m_hoverLevels(static_cast<std::size_t>(m_entries.size()), 0.0)
{
    setMouseTracking(true);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        auto fade = std::make_unique<QVariantAnimation>();
        fade->setDuration(kHoverFadeMs);
        connect(fade.get(), &QVariantAnimation::valueChanged, this, [this, i](const QVariant& value) {
            m_hoverLevels[static_cast<std::size_t>(i)] = value.toReal();
            update();
        });
        m_hoverFades.push_back(std::move(fade));
    }
    m_opening.setDuration(kOpeningMs);
    m_opening.setEasingCurve(QEasingCurve::OutCubic);
    m_opening.setStartValue(kOpeningScale);
    m_opening.setEndValue(1.0);
    connect(&m_opening, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    resize(sizeHint());
}

QSize ContextMenuPanel::sizeHint() const
{
    int height = 2 * kVerticalPadding;
    for (const auto& entry : m_entries) {
        height += entry.divider ? kSeparatorHeight : kRowHeight;
    }
    const QMargins shadow = frameMargins();
    return {kWidth + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom()};
}

void ContextMenuPanel::open()
{
    m_opening.start();
}

QRect ContextMenuPanel::rowRect(int index) const
{
    const QRect frame = frameRect();
    int top = frame.top() + kVerticalPadding;
    for (int i = 0; i < index; ++i) {
        top += m_entries[i].divider ? kSeparatorHeight : kRowHeight;
    }
    const int height = m_entries[index].divider ? kSeparatorHeight : kRowHeight;
    return {frame.left() + kRowInset, top, frame.width() - 2 * kRowInset, height};
}

std::optional<int> ContextMenuPanel::choiceAt(QPoint point) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].divider && rowRect(i).contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

void ContextMenuPanel::hover(std::optional<int> index)
{
    if (index == m_hovered) {
        return;
    }
    auto fadeTo = [this](int row, qreal target) {
        auto& fade = *m_hoverFades[static_cast<std::size_t>(row)];
        fade.stop();
        fade.setStartValue(m_hoverLevels[static_cast<std::size_t>(row)]);
        fade.setEndValue(target);
        fade.start();
    };
    if (m_hovered) {
        fadeTo(*m_hovered, 0.0);
    }
    m_hovered = index;
    if (m_hovered) {
        fadeTo(*m_hovered, 1.0);
    }
    setCursor(m_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ContextMenuPanel::mouseMoveEvent(QMouseEvent* event)
{
    hover(choiceAt(event->position().toPoint()));
}

void ContextMenuPanel::leaveEvent(QEvent*)
{
    hover(std::nullopt);
}

void ContextMenuPanel::mousePressEvent(QMouseEvent* event)
{
    // Kept from the overlay below, which closes the menu on presses outside it.
    event->accept();
}

void ContextMenuPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const auto index = choiceAt(event->position().toPoint())) {
        Q_EMIT chosen(m_entries[*index].id);
    }
}

void ContextMenuPanel::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF anchor = frameRect().topLeft();
    painter.translate(anchor);
    painter.scale(m_scale, m_scale);
    painter.translate(-anchor);
    paintFrame(painter);

    const QFont labelFont = OstrelTheme::font(13, QFont::Medium);
    for (int i = 0; i < m_entries.size(); ++i) {
        const auto& entry = m_entries[i];
        const QRect row = rowRect(i);
        if (entry.divider) {
            const int y = row.center().y();
            painter.setPen(QPen(withOpacity(theme.line, kSeparatorOpacity), 1));
            painter.drawLine(row.left() - kRowInset + kSeparatorIndent, y, row.right() + kRowInset - kSeparatorIndent,
                             y);
            continue;
        }
        const qreal level = m_hoverLevels[static_cast<std::size_t>(i)];
        if (level > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(theme.accent, kHoverOpacity * level));
            painter.drawRoundedRect(row, kRowRadius, kRowRadius);
        }
        int x = row.left() + kRowPaddingX;
        if (!entry.icon.isEmpty()) {
            const QPixmap icon = ostrelPixmap(entry.icon, withOpacity(theme.text, kIconOpacity), kIconSize,
                                              devicePixelRatioF());
            painter.drawPixmap(x, row.center().y() - kIconSize / 2, icon);
            x += kIconSize + kIconGap;
        }
        int keysWidth = 0;
        for (const auto& key : entry.keys) {
            keysWidth += KeyCap::sizeFor(key).width() + kKeyGap;
        }
        int keyX = row.right() - kRowPaddingX - keysWidth + kKeyGap;
        for (const auto& key : entry.keys) {
            const QSize keySize = KeyCap::sizeFor(key);
            keyX += KeyCap::paint(painter, QPoint(keyX, row.center().y() - keySize.height() / 2), key) + kKeyGap;
        }
        painter.setFont(labelFont);
        painter.setPen(theme.text);
        const QRect label(x, row.top(), row.right() - kRowPaddingX - keysWidth - x, row.height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(entry.label, Qt::ElideRight, label.width()));
    }
}

} // namespace ostrel
