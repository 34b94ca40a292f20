#pragma once

#include "core/async/task_scope.h"
#include "core/theme/menu_entry.h"
#include "core/theme/theme_mode.h"
#include "features/shell/presentation/shell_model.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QWidget>

#include <vector>

class QToolButton;

namespace ostrel {

class ElidedLabel;
class GradientAvatar;
class NavigationItem;

// The wide window's left column: the product mark with the compose button,
// the mailbox views with their counters, the theme buttons and the account row.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 236;

    explicit Sidebar(QWidget* parent = nullptr);

    void setLocation(const QString& location);
    void setModel(const ShellModel& model);
    const std::vector<NavigationItem*>& items() const { return m_items; }
    QWidget* accountRow() const { return m_accountRow; }
    const ElidedLabel* accountName() const { return m_accountName; }

Q_SIGNALS:
    void navigate(const QString& path);
    void composeRequested();
    void themeModeRequested(ThemeMode mode);
    void helpRequested();

private:
    QWidget* makeHeader();
    QWidget* makeThemeButtons();
    QWidget* makeAccountRow();
    void showAccountMenu();
    QCoro::Task<void> chooseFromAccountMenu(QList<MenuEntry> entries, QPoint at);

    std::vector<NavigationItem*> m_items;
    QWidget* m_accountRow = nullptr;
    ElidedLabel* m_accountName = nullptr;
    ElidedLabel* m_accountAddress = nullptr;
    GradientAvatar* m_avatar = nullptr;
    QToolButton* m_accountMenuButton = nullptr;
    std::optional<AccountIdentity> m_account;
    TaskScope m_scope;
};

} // namespace ostrel
