#include "features/mail/presentation/message_list/message_list_view.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/message_list/message_row_delegate.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include <QMouseEvent>

namespace ostrel {

MessageListView::MessageListView(bool desktop, QWidget* parent)
    : QListView(parent)
    , m_model(new MessageListModel(this))
    , m_delegate(new MessageRowDelegate(this))
{
    m_delegate->setDesktop(desktop);
    setModel(m_model);
    setItemDelegate(m_delegate);
    makeRowList(*this);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, &MessageListView::openMenuFromLongPress);
    m_hoverFade.setDuration(kHoverFadeMs);
    m_hoverFade.setStartValue(0.0);
    m_hoverFade.setEndValue(1.0);
    m_hoverFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setHoverProgress(value.toReal());
        if (m_hovered.isValid()) {
            viewport()->update(visualRect(m_hovered));
        }
    });
}

void MessageListView::followHover(const QModelIndex& index)
{
    if (index == m_hovered) {
        return;
    }
    m_hovered = index;
    m_hoverFade.stop();
    m_hoverFade.start();
}

const MessageListItem* MessageListView::itemAt(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() ? &m_model->itemAt(index.row()) : nullptr;
}

QRect MessageListView::rowRect(const QString& key) const
{
    const int row = m_model->rowOf(key);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

void MessageListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const MessageListItem* item = itemAt(position);
    m_pressed = indexAt(position);
    m_pressPosition = position;
    m_pressConsumed = false;
    if (!item || item->kind != MessageListItem::Kind::message) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_pressConsumed = true;
        Q_EMIT menuRequested(item->thread.latest, event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_longPress.start();
    }
}

void MessageListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed.isValid() || m_pressConsumed) {
        followHover(indexAt(position));
        const MessageListItem* item = itemAt(position);
        const bool clickable = item && item->kind != MessageListItem::Kind::daySeparator;
        viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = position - m_pressPosition;
    if (!m_swiping && std::abs(moved.x()) > kSwipeStart && std::abs(moved.x()) > std::abs(moved.y())
        && m_model->itemAt(m_pressed.row()).kind == MessageListItem::Kind::message) {
        m_swiping = true;
        m_longPress.stop();
    } else if (!m_swiping && moved.manhattanLength() > kSwipeStart) {
        m_longPress.stop();
    }
    if (m_swiping && m_pressed.isValid()) {
        m_swipeOffset = moved.x();
        m_delegate->setSwipe(m_model->itemAt(m_pressed.row()).thread.latest.key(), m_swipeOffset);
        viewport()->update(visualRect(m_pressed));
    }
}

void MessageListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress.stop();
    if (m_swiping) {
        endSwipe(std::abs(m_swipeOffset) >= viewport()->width() * kSwipeCommit);
        return;
    }
    const QModelIndex released = indexAt(event->position().toPoint());
    if (m_pressConsumed || event->button() != Qt::LeftButton || !released.isValid() || released != m_pressed) {
        return;
    }
    const MessageListItem& item = m_model->itemAt(released.row());
    if (item.kind == MessageListItem::Kind::message) {
        Q_EMIT rowClicked(item.thread.latest);
    } else if (item.kind == MessageListItem::Kind::loadMore) {
        Q_EMIT loadMoreClicked();
    }
}

void MessageListView::openMenuFromLongPress()
{
    if (!m_pressed.isValid()) {
        return;
    }
    m_pressConsumed = true;
    const QRect row = visualRect(m_pressed);
    Q_EMIT menuRequested(m_model->itemAt(m_pressed.row()).thread.latest, viewport()->mapToGlobal(row.center()));
}

void MessageListView::endSwipe(bool act)
{
    const bool towardsEnd = m_swipeOffset > 0;
    m_swiping = false;
    m_swipeOffset = 0;
    m_delegate->setSwipe({}, 0);
    viewport()->update();
    // The list may have been rebuilt under the pointer; then the swipe ends without acting.
    if (act && m_pressed.isValid()) {
        Q_EMIT swiped(m_model->itemAt(m_pressed.row()).thread.latest, towardsEnd);
    }
}

} // namespace ostrel
