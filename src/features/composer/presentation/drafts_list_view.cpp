/*
 * Paints the drafts list and finds out which part of a row was clicked. DraftRowLayout works out a
 * row's geometry from its rectangle and its draft, and both the delegate's painting and the view's
 * actionRect use it, so an action responds where it is drawn. showDrafts hands the time to the
 * delegate and the drafts to the model. A mouse release is first tested against the held actions;
 * other releases go to the base class, and activate turns a chosen row into a delete or open
 * signal.
 */
#include "features/composer/presentation/drafts_list_view.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "features/composer/presentation/drafts_list_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ostrel {

namespace {

constexpr int kInsetX = 8;
constexpr int kPaddingX = 14;
constexpr int kIconSize = 18;
constexpr int kGap = 12;
constexpr qreal kRadius = 9;
constexpr qreal kSubtitleGap = 3;
// The actions take 8 + 26 = 34 pixels below the text, which is why a held row (92) is taller than
// a plain one (60). Change these together with the row heights in the header.
constexpr qreal kPillTop = 8;
constexpr qreal kPillHeight = 26;
constexpr qreal kPillPaddingX = 12;
constexpr qreal kPillGap = 8;

QFont titleFont()
{
    return OstrelTheme::font(13.8, QFont::DemiBold);
}

QFont smallFont()
{
    return OstrelTheme::font(12);
}

QFont pillFont()
{
    return OstrelTheme::font(12, QFont::DemiBold);
}

// Height, icon and colours all follow from this test, so a status that gains actions in the model
// gets the held look as well.
bool isHeld(const LocalDraft& draft)
{
    return !DraftsListModel::heldActionsOf(draft).isEmpty();
}

struct ActionPill {
    HeldAction action;
    QRectF rect;
};

// Where the parts of a draft's row sit in its rectangle, for painting it and
// for telling which action a click hit.
struct DraftRowLayout {
    QRectF area;
    qreal left = 0;
    qreal textLeft = 0;
    QRectF titleLine;
    QRectF subtitleLine;
    QList<ActionPill> pills;

    // The text lines run to the row's end; the painter stops them before the
    // state and the button.
    static DraftRowLayout of(const QRect& row, const LocalDraft& draft)
    {
        DraftRowLayout layout;
        layout.area = QRectF(row).adjusted(kInsetX, 1, -kInsetX, -1);
        layout.left = layout.area.left() + kPaddingX;
        layout.textLeft = layout.left + kIconSize + kGap;
        const auto actions = DraftsListModel::heldActionsOf(draft);
        const qreal titleHeight = QFontMetricsF(titleFont()).height();
        // Without a subtitle the negative height cancels the gap in the sum below, so the title is
        // centred alone. The subtitle rectangle then ends at the title's bottom, and any actions
        // start 8 pixels under the title.
        const qreal subtitleHeight
            = DraftsListModel::subtitleOf(draft).isEmpty() ? -kSubtitleGap : QFontMetricsF(smallFont()).height();
        const qreal pillsHeight = actions.isEmpty() ? 0 : kPillTop + kPillHeight;
        // Centres title, subtitle and actions as one block. With line heights 18 and 15 and
        // actions, the block is 18 + 3 + 15 + 34 = 70 high; in a held row, whose area is centred
        // on 46, it starts at 11.
        const qreal top
            = layout.area.center().y() - (titleHeight + kSubtitleGap + subtitleHeight + pillsHeight) / 2;
        const qreal width = layout.area.right() - layout.textLeft;
        layout.titleLine = QRectF(layout.textLeft, top, width, titleHeight);
        layout.subtitleLine = QRectF(layout.textLeft, layout.titleLine.bottom() + kSubtitleGap, width, subtitleHeight);
        qreal x = layout.textLeft;
        const QFontMetricsF pillMetrics(pillFont());
        // Laid out left to right in the model's order. A label 40 wide makes an action 64 wide,
        // and the next one starts 72 further on.
        for (const HeldAction action : actions) {
            const qreal pillWidth = pillMetrics.horizontalAdvance(DraftsListModel::labelOf(action)) + 2 * kPillPaddingX;
            layout.pills.append({action, QRectF(x, layout.subtitleLine.bottom() + kPillTop, pillWidth, kPillHeight)});
            x += pillWidth + kPillGap;
        }
        return layout;
    }
};

} // namespace

class DraftsListView::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(DraftsListView* view)
        : QStyledItemDelegate(view)
        , m_view(*view)
    {
    }

    // The moment the states are compared with. Repaints reuse it, so "Sends at" changes to "Sends
    // when online" only after another showDrafts.
    void setNow(const QDateTime& now) { m_now = now; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto row = index.data(DraftsListModel::RowRole).value<DraftListRow>();
        if (row.isSection()) {
            // Only the height matters, as a single-column list view stretches its rows to the
            // viewport. A label with the gap is 34 + 14 = 48 high.
            return {0, kSectionHeight + (row.gapBefore ? kSectionGap : 0)};
        }
        return {0, isHeld(row.draft) ? kHeldRowHeight : kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto row = index.data(DraftsListModel::RowRole).value<DraftListRow>();
        // The painter is shared by the rows, so pen, brush, font and hints must be put back for
        // the next one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (row.isSection()) {
            paintSection(painter, option.rect, row);
        } else {
            paintDraft(painter, option, index.row(), row);
        }
        painter->restore();
    }

private:
    static void paintSection(QPainter* painter, const QRect& rect, const DraftListRow& row)
    {
        const auto& theme = currentTheme();
        painter->setFont(OstrelTheme::font(12, QFont::DemiBold, 0.4));
        painter->setPen(row.outbox ? theme.accent : theme.muted);
        // The text is aligned to the bottom, so a label stands equally close to the row under it
        // with or without the gap.
        const QRect text = rect.adjusted(kInsetX + kPaddingX, row.gapBefore ? kSectionGap : 0, -kInsetX, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, *row.section);
    }

    void paintDraft(QPainter* painter, const QStyleOptionViewItem& option, int index, const DraftListRow& row) const
    {
        const auto& theme = currentTheme();
        const bool held = isHeld(row.draft);
        const QColor stateColour = held ? theme.error : theme.accent;
        // Not const: the text lines are shortened below, once the width of the state is known.
        auto layout = DraftRowLayout::of(option.rect, row.draft);
        const QRectF area = layout.area;
        if (option.state.testFlag(QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(theme.text, 0.035));
            painter->drawRoundedRect(area, kRadius, kRadius);
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Held is tested first because a held entry is an outbox entry too and would otherwise get
        // the calendar icon.
        const QString icon = held ? QStringLiteral("octagon-alert")
            : row.outbox          ? QStringLiteral("calendar-clock")
                                  : QStringLiteral("file-text");
        painter->drawPixmap(QPointF(layout.left, area.center().y() - kIconSize / 2.0),
            ostrelPixmap(icon, row.outbox ? stateColour : theme.muted, kIconSize, ratio));

        // The states stand in one column, whether the row has its button or not.
        const QRect square = RowButtonListView::buttonSquare(option.rect);
        // The right edge still free for text; it moves left as parts are placed. With the square
        // at 360 it starts at 348, and a state 100 wide leaves 348 - 100 - 24 = 224.
        qreal right = square.left() - kGap;
        if (m_view.hasButton(index)) {
            m_view.paintButton(*painter, square, QStringLiteral("trash-2"), theme.error);
        }

        painter->setFont(smallFont());
        if (row.outbox) {
            // A held entry's state stands beside its title, above its actions.
            const QRectF band = held ? layout.titleLine : area;
            painter->setPen(stateColour);
            const QString when = DraftsListModel::stateOf(row.draft, m_now);
            const qreal width = painter->fontMetrics().horizontalAdvance(when);
            painter->drawText(
                QRectF(right - width, band.top(), width, band.height()), Qt::AlignRight | Qt::AlignVCenter, when);
            right -= width + 2 * kGap;
        }

        // A held entry's state stands on its title line only: its reason
        // below may run on to the button.
        layout.titleLine.setRight(right);
        layout.subtitleLine.setRight(held ? square.left() - kGap : right);
        painter->setFont(titleFont());
        painter->setPen(theme.text);
        // The metrics come from the painter's current font, so each font must be set before its
        // text is measured and shortened.
        painter->drawText(layout.titleLine, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(
                DraftsListModel::titleOf(row.draft), Qt::ElideRight, static_cast<int>(layout.titleLine.width())));
        painter->setFont(smallFont());
        painter->setPen(theme.muted);
        painter->drawText(layout.subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(DraftsListModel::subtitleOf(row.draft), Qt::ElideRight,
                static_cast<int>(layout.subtitleLine.width())));
        paintPills(painter, layout.pills);
    }

    void paintPills(QPainter* painter, const QList<ActionPill>& pills) const
    {
        const auto& theme = currentTheme();
        painter->setFont(pillFont());
        for (const auto& pill : pills) {
            const QColor colour = pill.action == HeldAction::discard ? theme.error : theme.accent;
            const bool hovered = pill.rect.contains(m_view.pointer());
            painter->setPen(QPen(withOpacity(colour, hovered ? 0.7 : 0.4), 1));
            painter->setBrush(hovered ? withOpacity(colour, 0.12) : QColor(Qt::transparent));
            const qreal radius = kPillHeight / 2;
            // An outline is stroked half to each side of its path, so the half-pixel inset keeps
            // it within the rectangle that takes the click.
            painter->drawRoundedRect(pill.rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            painter->setPen(colour);
            painter->drawText(pill.rect, Qt::AlignCenter, DraftsListModel::labelOf(pill.action));
        }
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
    // The time goes in first, so a paint that follows the model reset already uses it.
    m_delegate->setNow(now);
    m_model->showDrafts(drafts);
}

bool DraftsListView::opens(int row) const
{
    return !m_model->rowAt(row).isSection();
}

bool DraftsListView::hasButton(int row) const
{
    // A refused entry keeps the delete button next to Edit and Try again; one that may have gone
    // does not, as its Discard does the same.
    return opens(row) && !DraftsListModel::heldActionsOf(m_model->rowAt(row).draft).contains(HeldAction::discard);
}

QRect DraftsListView::actionRect(int row, HeldAction action) const
{
    if (row < 0 || row >= m_model->rowCount() || !opens(row)) {
        return {};
    }
    // This is the rectangle the delegate is given as option.rect, so the layout comes out as
    // painted. The result is rounded outwards to whole pixels.
    const QRect rect = visualRect(m_model->index(row));
    for (const auto& pill : DraftRowLayout::of(rect, m_model->rowAt(row).draft).pills) {
        if (pill.action == action) {
            return pill.rect.toAlignedRect();
        }
    }
    return {};
}

std::optional<HeldAction> DraftsListView::actionAt(int row, const QPoint& position) const
{
    // `row` must exist, since rowAt throws otherwise. An action scrolled out of view still has a
    // rectangle, but one outside the viewport.
    for (const HeldAction action : DraftsListModel::heldActionsOf(m_model->rowAt(row).draft)) {
        if (actionRect(row, action).contains(position)) {
            return action;
        }
    }
    return std::nullopt;
}

QString DraftsListView::buttonTooltip() const
{
    return QStringLiteral("Delete draft");
}

void DraftsListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const int row = indexAt(position).row();
    // A point off the rows gives row -1, so the range is tested before opens and actionAt read the
    // model.
    const auto action = row >= 0 && opens(row) ? actionAt(row, position) : std::nullopt;
    if (event->button() != Qt::LeftButton || !action) {
        RowButtonListView::mouseReleaseEvent(event);
        return;
    }
    // Qt's own view still gets the release and can finish the press, but RowButtonListView's
    // handler is passed over, so a click on an action is not handled as a click on the row too.
    QListView::mouseReleaseEvent(event);
    // Copied: the signal's receivers may refill the model.
    const LocalDraft clicked = m_model->rowAt(row).draft;
    Q_EMIT heldActionClicked(clicked, *action);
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
