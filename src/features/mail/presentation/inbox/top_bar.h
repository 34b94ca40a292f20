#pragma once

#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace ostrel {

class GradientAvatar;

// The desktop inbox's top bar: the search field, "Sync now", "AI, on
// request", the unread button with its badge, and the profile chip.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    // `profileName` may be empty; `profileAddress` falls back to "ostrel".
    void setState(bool syncing, int unreadCount, const QString& profileAddress, const QString& profileName);
    QLineEdit* searchField() const { return m_search; }
    QToolButton* syncButton() const { return m_sync; }
    QToolButton* unreadButton() const { return m_unread; }

Q_SIGNALS:
    void searchChanged(const QString& text);
    void syncRequested();
    void navigate(const QString& path);

private:
    QWidget* makeSearchField();

    QLineEdit* m_search = nullptr;
    QStackedWidget* m_searchEnd = nullptr;
    QToolButton* m_sync;
    QStackedWidget* m_syncFace;
    QToolButton* m_unread;
    GradientAvatar* m_profile;
};

} // namespace ostrel
