#pragma once

#include <QWidget>

namespace ostrel {

// The narrow window's bottom bar: Inbox (with the unread badge), Screening,
// Drafts and Settings.
class BottomNavigation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    explicit BottomNavigation(QWidget* parent = nullptr);

    void setLocation(const QString& location);
    void setUnreadCount(int count);
    int selectedIndex() const { return m_selected; }
    int unreadBadge() const { return m_unread; }
    // The area of destination `index`, for clicks.
    QRect destinationRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void navigate(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_selected = 0;
    int m_unread = 0;
};

} // namespace ostrel
