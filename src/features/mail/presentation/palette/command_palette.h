#pragma once

#include "core/async/latest_only.h"
#include "core/async/task_scope.h"
#include "features/mail/domain/stored_message.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class QVBoxLayout;

namespace ostrel {

class OstrelPanel;

// A quick search over the mail on this device, floating over the window
// behind a veil: up to four results, arrow keys to choose, Enter to open.
// Escape or a click on the veil closes it without opening anything.
class CommandPalette : public QWidget {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<StoredMessage>>(QString text)>;
    using Open = std::function<void(const StoredMessage& message)>;

    static constexpr int kMaxResults = 4;

    // Covers `window` and takes the keyboard focus. `open` runs after the
    // palette has closed.
    CommandPalette(QWidget* window, Search search, Open open);
    ~CommandPalette() override;

    QLineEdit* field() const { return m_field; }
    const QList<StoredMessage>& results() const { return m_results; }
    int highlighted() const { return m_highlighted; }
    QWidget* panel() const;
    // The result rows shown, in order.
    QList<QWidget*> rows() const;

    void close();
    // Opens the result at `index`, kept within bounds; nothing without results.
    void openResult(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void searchFor(const QString& text);
    QCoro::Task<void> awaitAnswer(QString trimmed, int ticket);
    void showResults(QList<StoredMessage> results);
    void moveHighlight(int step);
    void placePanel();

    Search m_search;
    Open m_open;
    OstrelPanel* m_panel;
    QLineEdit* m_field;
    QFrame* m_resultsDivider;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rows;
    LatestOnly m_searches;
    QList<StoredMessage> m_results;
    int m_highlighted = 0;
    TaskScope m_scope;
};

// Shows the palette over `window`, unless one is shown there already, and
// returns it.
CommandPalette* showCommandPalette(QWidget* window, CommandPalette::Search search, CommandPalette::Open onOpen);

} // namespace ostrel
