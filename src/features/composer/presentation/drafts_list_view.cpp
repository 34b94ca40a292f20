#include "features/composer/presentation/drafts_list_view.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/theme_widgets.h"
#include "features/composer/presentation/drafts_list_model.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace ostrel {

namespace {

constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
constexpr int kIconSize = 18;
constexpr int kDeleteSize = 30;
constexpr int kDeleteIconSize = 16;
constexpr int kGap = 12;
constexpr qreal kRadius = 9;
const QString kDeleteTooltip = QStringLiteral("Delete draft");

QRect deleteSquare(const QRect& row)
{
    return {row.right() - kInsetX - kPaddingX / 2 - kDeleteSize + 1, row.center().y() - kDeleteSize / 2 + 1,
        kDeleteSize, kDeleteSize};
}

} // namespace

class DraftsListView::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setPointer(QPoint pointer) { m_pointer = pointer; }
    void setNow(const QDateTime& now) { m_now = now; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto& row = static_cast<const DraftsListModel&>(*index.model()).rowAt(index.row());
        if (row.isSection()) {
            return {0, kSectionHeight + (row.gapBefore ? kSectionGap : 0)};
        }
        return {0, kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& row = static_cast<const DraftsListModel&>(*index.model()).rowAt(index.row());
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

        const QRect square = deleteSquare(option.rect);
        const bool overDelete = square.contains(m_pointer);
        if (overDelete) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(theme.error, 0.12));
            painter->drawRoundedRect(square, 8, 8);
        }
        painter->drawPixmap(QPointF(square.center().x() - kDeleteIconSize / 2.0 + 0.5,
                                square.center().y() - kDeleteIconSize / 2.0 + 0.5),
            ostrelPixmap(QStringLiteral("trash-2"), overDelete ? theme.error : theme.muted, kDeleteIconSize, ratio));

        const QFont small = OstrelTheme::font(12);
        qreal right = square.left() - kGap;
        if (row.outbox) {
            painter->setFont(small);
            painter->setPen(theme.accent);
            const QString when = DraftsListModel::sendTimeOf(row.draft, m_now);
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

    QPoint m_pointer {-1, -1};
    QDateTime m_now;
};

DraftsListView::DraftsListView(QWidget* parent)
    : QListView(parent)
    , m_model(new DraftsListModel(this))
    , m_delegate(new RowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    makeRowList(*this);
}

void DraftsListView::showDrafts(const QList<LocalDraft>& drafts, const QDateTime& now)
{
    m_delegate->setNow(now);
    m_model->showDrafts(drafts);
}

QRect DraftsListView::deleteRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || m_model->rowAt(row).isSection()) {
        return {};
    }
    return deleteSquare(visualRect(m_model->index(row)));
}

void DraftsListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QPoint position = event->position().toPoint();
    m_delegate->setPointer(position);
    const QModelIndex index = indexAt(position);
    const bool onDraft = index.isValid() && !m_model->rowAt(index.row()).isSection();
    setCursor(onDraft ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void DraftsListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    m_delegate->setPointer({-1, -1});
    viewport()->update();
}

void DraftsListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid() || m_model->rowAt(index.row()).isSection()) {
        return;
    }
    // Copied: the signal's receivers may refill the model.
    const LocalDraft clicked = m_model->rowAt(index.row()).draft;
    if (deleteRect(index.row()).contains(position)) {
        Q_EMIT deleteClicked(clicked);
    } else {
        Q_EMIT draftClicked(clicked);
    }
}

bool DraftsListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (deleteRect(indexAt(help->pos()).row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), kDeleteTooltip, viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace ostrel
