#pragma once

#include "core/theme/theme_mode.h"
#include "features/shell/presentation/shell_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace ostrel {

class BottomNavigation;
class Sidebar;

// The frame around every page: a sidebar at 1000 pixels of width or more,
// a bottom navigation bar below that.
class AdaptiveShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 1000;

    explicit AdaptiveShell(QWidget* parent = nullptr);

    // Shows `page` (taking it over, the previous one is deleted) for the
    // route at `location`.
    void setPage(QWidget* page, const QString& location);
    void setModel(const ShellModel& model);

    bool isWide() const;
    Sidebar* sidebar() const { return m_sidebar; }
    BottomNavigation* bottomNavigation() const { return m_bottom; }
    QWidget* page() const { return m_page; }

Q_SIGNALS:
    void navigate(const QString& path);
    void composeRequested();
    void themeModeRequested(ThemeMode mode);
    void helpRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth(int width);

    Sidebar* m_sidebar;
    QWidget* m_divider;
    BottomNavigation* m_bottom;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_page;
};

} // namespace ostrel
