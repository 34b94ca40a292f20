#include "features/mail/presentation/message_list/message_row_delegate.h"

#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/key_cap.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

constexpr int kRowInsetX = 6;
constexpr int kRowInsetY = 2;
constexpr qreal kRowRadius = 10;
constexpr int kDotSize = 9;
constexpr qreal kDotStroke = 1.4;
constexpr int kDotX = 8;
constexpr int kAvatarX = 24;
constexpr int kAvatarSize = 38;
constexpr int kTextX = kAvatarX + kAvatarSize + 10;
constexpr int kPaddingRight = 12;
constexpr int kPaddingTop = 11;
constexpr int kLineGap = 2;
constexpr int kStarSize = 12;
constexpr int kKeyGap = 3;
constexpr qreal kSelectedOpacity = 0.10;
constexpr qreal kUnreadOpacity = 0.045;
constexpr qreal kHoverOpacity = 0.035;
constexpr qreal kUnreadOutlineOpacity = 0.20;
constexpr qreal kSelectionBarWidth = 2.5;
constexpr qreal kSeparatorOpacity = 0.75;
constexpr qreal kSwipeOpacity = 0.15;
constexpr int kSwipeIconSize = 20;
constexpr int kSwipeIconMargin = 20;
constexpr int kDividerIndent = 66;

MessageListItem itemFor(const QModelIndex& index)
{
    return index.data(MessageListModel::ItemRole).value<MessageListItem>();
}

} // namespace

MessageRowDelegate::MessageRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_now(QDateTime::currentDateTime())
{
}

QSize MessageRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No width of their own: rows take the list's width.
    const auto& item = itemFor(index);
    switch (item.kind) {
    case MessageListItem::Kind::daySeparator:
        return {0, kSeparatorHeight};
    case MessageListItem::Kind::loadMore:
        return {0, kLoadMoreHeight};
    case MessageListItem::Kind::message:
        break;
    }
    const bool hasPreview = !item.thread.latest.preview.value_or(QString()).trimmed().isEmpty();
    return {0, hasPreview ? kRowHeight : kRowHeightWithoutPreview};
}

void MessageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto& item = itemFor(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (item.kind) {
    case MessageListItem::Kind::daySeparator:
        paintSeparator(*painter, option.rect, item);
        break;
    case MessageListItem::Kind::loadMore:
        paintLoadMore(*painter, option.rect, option.state.testFlag(QStyle::State_MouseOver));
        break;
    case MessageListItem::Kind::message:
        if (m_swipeOffset != 0 && item.thread.latest.key() == m_swipeKey) {
            paintSwipeBackground(*painter, option.rect);
            QStyleOptionViewItem moved = option;
            moved.rect.translate(m_swipeOffset, 0);
            paintMessage(*painter, moved, item);
        } else {
            paintMessage(*painter, option, item);
        }
        if (item.dividerBelow) {
            const QRect& rect = option.rect;
            painter->setPen(QPen(currentTheme().line, 1));
            painter->drawLine(QPointF(rect.left() + kDividerIndent, rect.bottom() + 0.5),
                              QPointF(rect.right() - kRowInsetX, rect.bottom() + 0.5));
        }
        break;
    }
    painter->restore();
}

void MessageRowDelegate::paintSeparator(QPainter& painter, const QRect& rect, const MessageListItem& item) const
{
    painter.setFont(OstrelTheme::font(10.5, QFont::DemiBold, 0.8));
    painter.setPen(withOpacity(currentTheme().muted, kSeparatorOpacity));
    painter.drawText(rect.adjusted(kRowInsetX + kDotX + 2, 8, -kPaddingRight, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     item.dayLabel.toUpper());
}

void MessageRowDelegate::paintSwipeBackground(QPainter& painter, const QRect& rect) const
{
    const auto& theme = currentTheme();
    const bool archiving = m_swipeOffset > 0;
    const QRectF row = QRectF(rect).adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(archiving ? theme.accent : theme.error, kSwipeOpacity));
    painter.drawRoundedRect(row, kRowRadius, kRowRadius);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QColor iconColor = archiving ? theme.accent : theme.error;
    const QPixmap icon = ostrelPixmap(archiving ? QStringLiteral("archive") : QStringLiteral("trash-2"), iconColor,
                                      kSwipeIconSize, ratio);
    const qreal top = row.center().y() - kSwipeIconSize / 2.0;
    const qreal left = archiving ? row.left() + kSwipeIconMargin : row.right() - kSwipeIconMargin - kSwipeIconSize;
    painter.drawPixmap(QPointF(left, top), icon);
}

void MessageRowDelegate::paintLoadMore(QPainter& painter, const QRect& rect, bool hovered) const
{
    const auto& theme = currentTheme();
    const QFont font = OstrelTheme::font(13.5, QFont::Medium);
    painter.setFont(font);
    const QString label = QStringLiteral("Load older mail");
    const int width = painter.fontMetrics().horizontalAdvance(label) + 28;
    const QRectF button(rect.center().x() - width / 2.0, rect.center().y() - 17, width, 34);
    painter.setPen(QPen(theme.line, 1));
    painter.setBrush(hovered ? withOpacity(theme.accent, 0.08) : Qt::transparent);
    painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setPen(theme.text);
    painter.drawText(button, Qt::AlignCenter, label);
}

void MessageRowDelegate::paintMessage(QPainter& painter, const QStyleOptionViewItem& option,
                                      const MessageListItem& item) const
{
    const auto& theme = currentTheme();
    const StoredMessage& message = item.thread.latest;
    const bool unread = item.isUnread();
    const bool selected = m_desktop && !m_selectedKey.isEmpty() && message.key() == m_selectedKey;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QRectF row = QRectF(option.rect).adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);

    QColor background = Qt::transparent;
    if (selected) {
        background = withOpacity(theme.accent, kSelectedOpacity);
    } else if (unread) {
        background = withOpacity(theme.accent, kUnreadOpacity);
    } else if (hovered) {
        background = withOpacity(theme.text, kHoverOpacity * m_hoverProgress);
    }
    painter.setBrush(background);
    painter.setPen(unread ? QPen(withOpacity(theme.accent, kUnreadOutlineOpacity), 1) : Qt::NoPen);
    painter.drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
    if (selected) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(row.left(), row.top() + 10, kSelectionBarWidth, row.height() - 20), 1.25, 1.25);
        painter.fillPath(bar, theme.accent);
    }

    const qreal left = row.left();
    const qreal right = row.right() - kPaddingRight;
    const QFont senderFont = OstrelTheme::font(13.5, unread ? QFont::Bold : QFont::DemiBold);
    const QFont subjectFont = OstrelTheme::font(13, unread ? QFont::DemiBold : QFont::Medium);
    const QFont smallFont = OstrelTheme::font(12);
    const qreal firstLine = row.top() + kPaddingTop;
    const qreal lineHeight = QFontMetricsF(senderFont).height();

    // Unread dot beside the sender's line.
    const QRectF dot(left + kDotX, firstLine + (lineHeight - kDotSize) / 2, kDotSize, kDotSize);
    if (unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accent);
    } else {
        painter.setPen(QPen(theme.line, kDotStroke));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(dot.adjusted(kDotStroke / 2, kDotStroke / 2, -kDotStroke / 2, -kDotStroke / 2));

    GradientAvatar::paint(painter, QRectF(left + kAvatarX - 4, firstLine - 4, kAvatarSize + 8, kAvatarSize + 8),
                          message.fromAddress, initialsFor(message.fromDisplay.value_or(QString()), message.fromAddress));

    // Date at the right of the first line.
    painter.setFont(smallFont);
    const QString date = shortDate(message.sentAt, m_now);
    const qreal dateWidth = painter.fontMetrics().horizontalAdvance(date);
    painter.setPen(theme.muted);
    painter.drawText(QRectF(right - dateWidth, firstLine, dateWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                     date);

    // Sender, then the conversation's count pill.
    const qreal textLeft = left + kTextX;
    qreal senderRight = right - dateWidth - 10;
    QString countText;
    qreal pillWidth = 0;
    const QFont pillFont = OstrelTheme::font(11, QFont::DemiBold);
    if (item.thread.count > 1) {
        countText = QString::number(item.thread.count);
        pillWidth = QFontMetricsF(pillFont).horizontalAdvance(countText) + 12;
        senderRight -= pillWidth + 6;
    }
    painter.setFont(senderFont);
    painter.setPen(theme.text);
    const QString sender = painter.fontMetrics().elidedText(
        message.fromDisplay.value_or(message.fromAddress), Qt::ElideRight, static_cast<int>(senderRight - textLeft));
    painter.drawText(QRectF(textLeft, firstLine, senderRight - textLeft, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     sender);
    if (!countText.isEmpty()) {
        const qreal pillLeft = textLeft + painter.fontMetrics().horizontalAdvance(sender) + 6;
        const QRectF pill(pillLeft, firstLine + (lineHeight - 17) / 2, pillWidth, 17);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(theme.muted, 0.14));
        painter.drawRoundedRect(pill, 8.5, 8.5);
        painter.setFont(pillFont);
        painter.setPen(theme.muted);
        painter.drawText(pill, Qt::AlignCenter, countText);
    }

    // Subject with the star.
    const qreal secondLine = firstLine + lineHeight + kLineGap;
    painter.setFont(subjectFont);
    const qreal subjectHeight = painter.fontMetrics().height();
    const qreal subjectRoom = right - textLeft - (message.isStarred ? kStarSize + 6 : 0);
    const QString subject = painter.fontMetrics().elidedText(subjectText(message.subject),
                                                             Qt::ElideRight, static_cast<int>(subjectRoom));
    painter.setPen(theme.text);
    painter.drawText(QRectF(textLeft, secondLine, subjectRoom, subjectHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     subject);
    if (message.isStarred) {
        const qreal starX = textLeft + painter.fontMetrics().horizontalAdvance(subject) + 6;
        painter.drawPixmap(QPointF(starX, secondLine + (subjectHeight - kStarSize) / 2),
                           ostrelPixmap(QStringLiteral("star"), QColor(0xC9, 0xA9, 0x6A), kStarSize,
                                        painter.device()->devicePixelRatioF()));
    }

    // Preview, and the shortcut hint of a hovered desktop row.
    const QString preview = message.preview.value_or(QString()).simplified();
    qreal previewRight = right;
    const qreal thirdLine = secondLine + subjectHeight + kLineGap;
    if (m_desktop && hovered) {
        qreal keyX = right;
        for (const QString& key : {QStringLiteral("Del"), QStringLiteral("E"), QStringLiteral("R")}) {
            const QSize size = KeyCap::sizeFor(key);
            keyX -= size.width();
            KeyCap::paint(painter, QPoint(qRound(keyX), qRound(row.bottom() - size.height() - 8)), key);
            keyX -= kKeyGap;
        }
        previewRight = keyX - 8;
    }
    if (!preview.isEmpty()) {
        painter.setFont(smallFont);
        painter.setPen(theme.muted);
        painter.drawText(QRectF(textLeft, thirdLine, previewRight - textLeft, painter.fontMetrics().height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(preview, Qt::ElideRight,
                                                          static_cast<int>(previewRight - textLeft)));
    }
}

} // namespace ostrel
