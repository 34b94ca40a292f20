#pragma once

#include "features/mail/presentation/message_list/message_command_runner.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QWidget>

namespace ostrel {

class ConversationView;

// A message read on a page of its own (narrow layout): a back button and the
// conversation view. Archive and delete close the page first.
class ReaderPage : public QWidget {
    Q_OBJECT
public:
    ReaderPage(InboxContext context, StoredMessage message, QWidget* parent = nullptr);

    ConversationView* conversation() const { return m_conversation; }

Q_SIGNALS:
    void closeRequested();

private:
    void run(MessageCommand command, const StoredMessage& message);

    InboxContext m_context;
    StoredMessage m_message;
    MessageCommandRunner m_commands;
    ConversationView* m_conversation = nullptr;
};

} // namespace ostrel
