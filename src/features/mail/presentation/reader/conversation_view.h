#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/reader/reader_actions.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

class QStackedWidget;

namespace ostrel {

class ThreadSection;

// The message a reader was opened for, with its conversation: a ring while
// the conversation is fetched (once), then the single-message reader, or
// for several messages the conversation's bar, heading and sections.
class ConversationView : public QWidget {
public:
    ConversationView(InboxContext context, StoredMessage message, ReaderActions actions, QWidget* parent = nullptr);
    ~ConversationView() override;

    const StoredMessage& message() const { return m_message; }
    bool isLoaded() const;
    QList<ThreadSection*> sections() const;

private:
    QCoro::Task<void> load();
    QWidget* conversationOf(const QList<StoredMessage>& messages);

    InboxContext m_context;
    StoredMessage m_message;
    ReaderActions m_actions;
    QStackedWidget* m_stack;
    TaskScope m_scope;
};

} // namespace ostrel
