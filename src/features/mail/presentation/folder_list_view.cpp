#include "features/mail/presentation/folder_list_view.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/inbox_texts.h"
#include "features/mail/presentation/message_list_model.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace ostrel {

namespace {

constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
constexpr int kActionSize = 30;
constexpr int kActionIconSize = 16;
constexpr int kGap = 10;
constexpr qreal kRadius = 9;

QString tooltipFor(FolderListView::RowAction action)
{
    return action == FolderListView::RowAction::wake ? QStringLiteral("Wake now") : QStringLiteral("Restore to inbox");
}

QString iconFor(FolderListView::RowAction action)
{
    return action == FolderListView::RowAction::wake ? QStringLiteral("alarm-clock") : QStringLiteral("undo-2");
}

// The action button's square at the right end of a row.
QRect actionSquare(const QRect& row)
{
    return {row.right() - kInsetX - kPaddingX / 2 - kActionSize + 1, row.center().y() - kActionSize / 2 + 1,
            kActionSize, kActionSize};
}

} // namespace

class FolderListView::RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(RowAction action, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_action(action)
    {
    }

    void setNow(const QDateTime& now) { m_now = now; }
    void setPointer(QPoint pointer) { m_pointer = pointer; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& theme = currentTheme();
        const auto& model = static_cast<const MessageListModel&>(*index.model());
        const StoredMessage& message = model.itemAt(index.row()).thread.latest;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(kInsetX, 1, -kInsetX, -1);
        if (option.state.testFlag(QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(theme.text, 0.035));
            painter->drawRoundedRect(row, kRadius, kRadius);
        }

        qreal right = row.right() - kPaddingX;
        if (m_action != RowAction::none) {
            const QRect square = actionSquare(option.rect);
            if (square.contains(m_pointer)) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(withOpacity(theme.accent, 0.12));
                painter->drawRoundedRect(square, 8, 8);
            }
            const qreal ratio = painter->device()->devicePixelRatioF();
            const QColor iconColor = square.contains(m_pointer) ? theme.accent : theme.muted;
            painter->drawPixmap(QPointF(square.center().x() - kActionIconSize / 2.0 + 0.5,
                                        square.center().y() - kActionIconSize / 2.0 + 0.5),
                                ostrelPixmap(iconFor(m_action), iconColor, kActionIconSize, ratio));
            right = square.left() - kGap;
        }

        const QFont small = OstrelTheme::font(12);
        painter->setFont(small);
        const QString date = shortDate(message.sentAt, m_now);
        const qreal dateWidth = painter->fontMetrics().horizontalAdvance(date);
        painter->setPen(theme.muted);
        painter->drawText(QRectF(right - dateWidth, row.top(), dateWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          date);
        right -= dateWidth + kGap;

        const qreal left = row.left() + kPaddingX;
        const int room = static_cast<int>(right - left);
        const QFont titleFont = OstrelTheme::font(13.8, QFont::DemiBold);
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal subtitleHeight = QFontMetricsF(small).height();
        const qreal top = row.center().y() - (titleHeight + 3 + subtitleHeight) / 2;
        painter->setFont(titleFont);
        painter->setPen(theme.text);
        painter->drawText(QRectF(left, top, room, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(subjectText(message.subject), Qt::ElideRight, room));

        QString subtitle = message.fromDisplay.value_or(message.fromAddress);
        const QString preview = message.preview.value_or(QString()).simplified();
        if (!preview.isEmpty()) {
            subtitle += QStringLiteral(" · ") + preview;
        }
        painter->setFont(small);
        painter->setPen(theme.muted);
        painter->drawText(QRectF(left, top + titleHeight + 3, room, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, room));
        painter->restore();
    }

private:
    RowAction m_action;
    QDateTime m_now;
    QPoint m_pointer{-1, -1};
};

FolderListView::FolderListView(RowAction action, QWidget* parent)
    : QListView(parent)
    , m_action(action)
    , m_model(new MessageListModel(this))
    , m_delegate(new RowDelegate(action, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    makeRowList(*this);
    setCursor(Qt::PointingHandCursor);
}

void FolderListView::showMessages(const QList<StoredMessage>& messages, const QDateTime& now)
{
    m_delegate->setNow(now);
    m_model->showSearchResults(messages, false);
}

int FolderListView::rowCount() const
{
    return m_model->rowCount();
}

QRect FolderListView::actionRect(int row) const
{
    if (m_action == RowAction::none) {
        return {};
    }
    return actionSquare(visualRect(m_model->index(row)));
}

const StoredMessage* FolderListView::messageAt(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? &m_model->itemAt(index.row()).thread.latest : nullptr;
}

void FolderListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    m_delegate->setPointer(event->position().toPoint());
    viewport()->update();
}

void FolderListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    m_delegate->setPointer({-1, -1});
    viewport()->update();
}

void FolderListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const StoredMessage* message = event->button() == Qt::LeftButton ? messageAt(position) : nullptr;
    if (!message) {
        return;
    }
    // Copied: the signal's receivers may refill the model.
    const StoredMessage clicked = *message;
    if (actionRect(indexAt(position).row()).contains(position)) {
        Q_EMIT actionClicked(clicked);
    } else {
        Q_EMIT rowClicked(clicked);
    }
}

bool FolderListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && actionRect(index.row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), tooltipFor(m_action), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace ostrel
