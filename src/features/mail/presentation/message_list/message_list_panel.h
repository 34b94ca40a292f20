#pragma once

#include "core/async/latest_only.h"
#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/message_list/message_command_runner.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace ostrel {

class MessageListView;

// A list of message rows with everything a row can do (select or open,
// context menu, swipes). It shows rows, a centred progress ring or a centred
// line. The inbox fills it from the mail state and its search; other pages
// hand it the messages they fetched.
class MessageListPanel : public QWidget {
    Q_OBJECT
public:
    enum class Content { list, waiting, line };

    // Desktop rows select; other rows ask for the reader page.
    MessageListPanel(InboxContext context, bool desktop, QWidget* parent = nullptr);
    ~MessageListPanel() override;

    // The inbox: search results for the trimmed query (a ring while the
    // search runs, a line when nothing matches); conversations under day
    // headings with "Load older mail"; or the inbox-zero line.
    void showMessages(const MailState& state, const QString& searchQuery);
    // One row per message, no headings, no tile; `emptyLine` when there are
    // none. `dividers` draws thin rules between the rows.
    void showResults(const QList<StoredMessage>& messages, const QString& emptyLine, bool dividers);
    // The progress ring.
    void showWaiting();
    // Nothing at all.
    void showNothing();
    Content content() const { return m_content; }
    MessageListView* view() const { return m_view; }
    QLabel* line() const { return m_line; }

    // Carries out the commands of the rows, and of the keyboard on the selection.
    MessageCommandRunner& commands() { return m_commands; }

Q_SIGNALS:
    // A row asked to be read on its own page (narrow layout).
    void openRequested(const StoredMessage& message);

private:
    void setContent(Content content);
    void showSelection(const std::optional<StoredMessage>& selection);
    void tap(const StoredMessage& message);
    bool isShown(const StoredMessage& message) const;
    QCoro::Task<void> search(QString query, int ticket);
    QCoro::Task<void> showMenu(StoredMessage message, QPoint globalPosition);

    InboxContext m_context;
    bool m_desktop;
    QStackedWidget* m_stack;
    MessageListView* m_view;
    QLabel* m_line;
    Content m_content = Content::list;
    LatestOnly m_searches;
    MessageCommandRunner m_commands;
    TaskScope m_scope;
};

} // namespace ostrel
