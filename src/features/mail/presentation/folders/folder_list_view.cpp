#include "features/mail/presentation/folders/folder_list_view.h"

#include "core/theme/ostrel_theme.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace ostrel {

namespace {

constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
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

} // namespace

class FolderListView::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(FolderListView* view)
        : QStyledItemDelegate(view)
        , m_view(*view)
    {
    }

    void setNow(const QDateTime& now) { m_now = now; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& theme = currentTheme();
        const StoredMessage message = index.data(MessageListModel::ItemRole).value<MessageListItem>().thread.latest;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(kInsetX, 1, -kInsetX, -1);
        if (option.state.testFlag(QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(theme.text, 0.035));
            painter->drawRoundedRect(row, kRadius, kRadius);
        }

        qreal right = row.right() - kPaddingX;
        if (m_view.rowAction() != RowAction::none) {
            const QRect square = RowButtonListView::buttonSquare(option.rect);
            m_view.paintButton(*painter, square, iconFor(m_view.rowAction()), theme.accent);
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
    const FolderListView& m_view;
    QDateTime m_now;
};

FolderListView::FolderListView(RowAction action, QWidget* parent)
    : RowButtonListView(parent)
    , m_action(action)
    , m_model(new MessageListModel(this))
    , m_delegate(new RowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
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

QString FolderListView::buttonTooltip() const
{
    return tooltipFor(m_action);
}

void FolderListView::activate(int row, bool onButton)
{
    // Copied: the signal's receivers may refill the model.
    const StoredMessage clicked = m_model->itemAt(row).thread.latest;
    if (onButton) {
        Q_EMIT actionClicked(clicked);
    } else {
        Q_EMIT rowClicked(clicked);
    }
}

} // namespace ostrel
