#pragma once

#include "core/async/task_scope.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/screen_logic/answer_launcher.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "features/mail/presentation/screen_logic/message_command.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ostrel {

// Carries out message commands for one screen, the same way from every
// place that offers them: answering opens the compose window, a command that
// takes the message out of the list first clears the selection when it holds
// that message, and Snooze asks for a time over `host`.
class MessageCommandRunner {
public:
    struct Hooks {
        // Opens the message as the screen does (selects it, or opens its
        // reader page); Open does nothing without it.
        std::function<void(const StoredMessage& message)> open;
        // Whether the message is still on the screen after Snooze's dialog;
        // always when absent.
        std::function<bool(const StoredMessage& message)> isShown;
    };

    MessageCommandRunner(InboxContext context, QWidget* host, Hooks hooks = {});
    ~MessageCommandRunner();

    MessageCommandRunner(const MessageCommandRunner&) = delete;
    MessageCommandRunner& operator=(const MessageCommandRunner&) = delete;

    // False for answers while the window has no composer.
    bool isOffered(MessageCommand command) const;
    void run(MessageCommand command, const StoredMessage& message);

private:
    QCoro::Task<void> snooze(StoredMessage message);
    void leaveSelection(const StoredMessage& message);

    InboxContext m_context;
    QPointer<QWidget> m_host;
    Hooks m_hooks;
    AnswerLauncher m_answers;
    TaskScope m_scope;
};

} // namespace ostrel
