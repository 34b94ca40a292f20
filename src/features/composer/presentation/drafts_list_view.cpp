#include "features/composer/presentation/drafts_list_view.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "features/composer/presentation/drafts_list_model.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace ostrel {

namespace {

constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
constexpr int kIconSize = 18;
constexpr int kGap = 12;
constexpr qreal kRadius = 9;

} // namespace

class DraftsListView::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(DraftsListView* view)
        : QStyledItemDelegate(view)
        , m_view(*view)
    {
    }

    void setNow(const QDateTime& now) { m_now = now; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto row = index.data(DraftsListModel::RowRole).value<DraftListRow>();
        if (row.isSection()) {
            return {0, kSectionHeight + (row.gapBefore ? kSectionGap : 0)};
        }
        return {0, kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto row = index.data(DraftsListModel::RowRole).value<DraftListRow>();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (row.isSection()) {
            paintSection(painter, option.rect, row);
        } else {
            paintDraft(painter, option, row);
        }
        painter->restore();
    }

private:
    static void paintSection(QPainter* painter, const QRect& rect, const DraftListRow& row)
    {
        const auto& theme = currentTheme();
        painter->setFont(OstrelTheme::font(12, QFont::DemiBold, 0.4));
        painter->setPen(row.outbox ? theme.accent : theme.muted);
        const QRect text = rect.adjusted(kInsetX + kPaddingX, row.gapBefore ? kSectionGap : 0, -kInsetX, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, *row.section);
    }

    void paintDraft(QPainter* painter, const QStyleOptionViewItem& option, const DraftListRow& row) const
    {
        const auto& theme = currentTheme();
        const QRectF area = QRectF(option.rect).adjusted(kInsetX, 1, -kInsetX, -1);
        if (option.state.testFlag(QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(theme.text, 0.035));
            painter->drawRoundedRect(area, kRadius, kRadius);
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        const qreal left = area.left() + kPaddingX;
        const QString icon = row.outbox ? QStringLiteral("calendar-clock") : QStringLiteral("file-text");
        painter->drawPixmap(QPointF(left, area.center().y() - kIconSize / 2.0),
            ostrelPixmap(icon, row.outbox ? theme.accent : theme.muted, kIconSize, ratio));

        const QRect square = RowButtonListView::buttonSquare(option.rect);
        m_view.paintButton(*painter, square, QStringLiteral("trash-2"), theme.error);

        const QFont small = OstrelTheme::font(12);
        qreal right = square.left() - kGap;
        if (row.outbox) {
            painter->setFont(small);
            painter->setPen(theme.accent);
            const QString when = DraftsListModel::stateOf(row.draft, m_now);
            const qreal width = painter->fontMetrics().horizontalAdvance(when);
            painter->drawText(
                QRectF(right - width, area.top(), width, area.height()), Qt::AlignRight | Qt::AlignVCenter, when);
            right -= width + 2 * kGap;
        }

        const qreal textLeft = left + kIconSize + kGap;
        const int room = static_cast<int>(right - textLeft);
        const QFont titleFont = OstrelTheme::font(13.8, QFont::DemiBold);
        const QString subtitle = DraftsListModel::subtitleOf(row.draft);
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal subtitleHeight = subtitle.isEmpty() ? -3 : QFontMetricsF(small).height();
        const qreal top = area.center().y() - (titleHeight + 3 + subtitleHeight) / 2;
        painter->setFont(titleFont);
        painter->setPen(theme.text);
        painter->drawText(QRectF(textLeft, top, room, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(DraftsListModel::titleOf(row.draft), Qt::ElideRight, room));
        painter->setFont(small);
        painter->setPen(theme.muted);
        painter->drawText(QRectF(textLeft, top + titleHeight + 3, room, subtitleHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(DraftsListModel::subtitleOf(row.draft), Qt::ElideRight, room));
    }

    const DraftsListView& m_view;
    QDateTime m_now;
};

DraftsListView::DraftsListView(QWidget* parent)
    : RowButtonListView(parent)
    , m_model(new DraftsListModel(this))
    , m_delegate(new RowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
}

void DraftsListView::showDrafts(const QList<LocalDraft>& drafts, const QDateTime& now)
{
    m_delegate->setNow(now);
    m_model->showDrafts(drafts);
}

bool DraftsListView::opens(int row) const
{
    return !m_model->rowAt(row).isSection();
}

QString DraftsListView::buttonTooltip() const
{
    return QStringLiteral("Delete draft");
}

void DraftsListView::activate(int row, bool onButton)
{
    // Copied: the signal's receivers may refill the model.
    const LocalDraft clicked = m_model->rowAt(row).draft;
    if (onButton) {
        Q_EMIT deleteClicked(clicked);
    } else {
        Q_EMIT draftClicked(clicked);
    }
}

} // namespace ostrel
