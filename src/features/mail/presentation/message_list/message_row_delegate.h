#pragma once

#include <QDateTime>
#include <QStyledItemDelegate>

namespace ostrel {

struct MessageListItem;

// Paints the rows of a MessageListModel: day headings, conversation rows
// (unread dot, avatar, sender, count pill, date, subject, star, preview) and
// the load-more tile.
class MessageRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kSeparatorHeight = 30;
    static constexpr int kRowHeight = 78;
    static constexpr int kRowHeightWithoutPreview = 60;
    static constexpr int kLoadMoreHeight = 64;

    explicit MessageRowDelegate(QObject* parent = nullptr);

    // Desktop rows show the selection bar and, while hovered, key caps.
    void setDesktop(bool desktop) { m_desktop = desktop; }
    // The key ("account/remote id") of the selected message, or empty.
    void setSelectedKey(const QString& key) { m_selectedKey = key; }
    // "Now" for the dates of the rows.
    void setNow(const QDateTime& now) { m_now = now; }
    // How far the hover tint of the row under the pointer has faded in (0..1).
    void setHoverProgress(qreal progress) { m_hoverProgress = progress; }
    // The row of `key` is being swiped `offset` pixels sideways (positive:
    // towards the end, which archives; negative: towards the start, which
    // deletes). An empty key: no swipe.
    void setSwipe(const QString& key, int offset)
    {
        m_swipeKey = key;
        m_swipeOffset = offset;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintSeparator(QPainter& painter, const QRect& rect, const MessageListItem& item) const;
    void paintMessage(QPainter& painter, const QStyleOptionViewItem& option, const MessageListItem& item) const;
    void paintLoadMore(QPainter& painter, const QRect& rect, bool hovered) const;
    // What shows behind a swiped row: archive at the start, trash at the end.
    void paintSwipeBackground(QPainter& painter, const QRect& rect) const;

    bool m_desktop = true;
    QString m_selectedKey;
    QDateTime m_now;
    qreal m_hoverProgress = 1.0;
    QString m_swipeKey;
    int m_swipeOffset = 0;
};

} // namespace ostrel
