#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace ostrel {

// "Inbox" with the unread count beside it and the "Mark all read" button.
class ListPanelHeader : public QWidget {
    Q_OBJECT
public:
    explicit ListPanelHeader(QWidget* parent = nullptr);

    void setUnreadCount(int count);
    QLabel* countLabel() const { return m_count; }
    QToolButton* markAllReadButton() const { return m_markAllRead; }

Q_SIGNALS:
    void markAllReadRequested();

private:
    QLabel* m_count;
    QToolButton* m_markAllRead;
};

} // namespace ostrel
