#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/answer_launcher.h"
#include "features/mail/domain/draft_kind.h"
#include "features/mail/presentation/inbox_context.h"
#include "features/mail/presentation/mail_state.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace ostrel {

class MessageListView;

// The inbox's message list with everything a row can do. It shows one of:
// search results for the trimmed query (a ring while the search runs, a line
// when nothing matches); conversations under day headings with "Load older
// mail"; or the inbox-zero line.
class MessageListPanel : public QWidget {
    Q_OBJECT
public:
    enum class Content { list, searching, nothingMatches, inboxZero };

    // Desktop rows select; other rows ask for the reader page.
    MessageListPanel(InboxContext context, bool desktop, QWidget* parent = nullptr);
    ~MessageListPanel() override;

    // Decides the content from the state and the search text, as typed.
    void showMessages(const MailState& state, const QString& searchQuery);
    Content content() const { return m_content; }
    MessageListView* view() const { return m_view; }
    QLabel* line() const { return m_line; }

    // Runs a row's answer: reply, reply all or forward.
    void answer(const StoredMessage& message, DraftKind kind);

Q_SIGNALS:
    // A row asked to be read on its own page (narrow layout).
    void openRequested(const StoredMessage& message);

private:
    void setContent(Content content);
    void showSelection(const std::optional<StoredMessage>& selection);
    void tap(const StoredMessage& message);
    void swipe(const StoredMessage& message, bool towardsEnd);
    bool isShown(const StoredMessage& message) const;
    QCoro::Task<void> search(QString query, int generation);
    QCoro::Task<void> showMenu(StoredMessage message, QPoint globalPosition);
    QCoro::Task<void> snooze(StoredMessage message);

    InboxContext m_context;
    bool m_desktop;
    QStackedWidget* m_stack;
    MessageListView* m_view;
    QLabel* m_line;
    Content m_content = Content::list;
    QString m_shownQuery;
    int m_searchGeneration = 0;
    AnswerLauncher m_answers;
    TaskScope m_scope;
};

} // namespace ostrel
