#include "features/mail/presentation/message_list/message_command_runner.h"

#include "features/mail/presentation/message_list/snooze_dialog.h"

namespace ostrel {

MessageCommandRunner::MessageCommandRunner(InboxContext context, QWidget* host, Hooks hooks)
    : m_context(std::move(context))
    , m_host(host)
    , m_hooks(std::move(hooks))
    , m_answers(m_context)
{
}

MessageCommandRunner::~MessageCommandRunner()
{
    m_scope.dispose();
}

bool MessageCommandRunner::isOffered(MessageCommand command) const
{
    return !needsComposer(command) || m_answers.isAvailable();
}

void MessageCommandRunner::run(MessageCommand command, const StoredMessage& message)
{
    if (!isOffered(command)) {
        return;
    }
    auto& mail = *m_context.mail;
    switch (command) {
    case MessageCommand::open:
        if (m_hooks.open) {
            m_hooks.open(message);
        }
        return;
    case MessageCommand::reply:
        m_answers.answer(message, DraftKind::reply);
        return;
    case MessageCommand::replyAll:
        m_answers.answer(message, DraftKind::replyAll);
        return;
    case MessageCommand::forward:
        m_answers.answer(message, DraftKind::forward);
        return;
    case MessageCommand::star:
        m_scope.start(mail.toggleStar(message));
        return;
    case MessageCommand::read:
        m_scope.start(mail.setRead(message, !message.isRead));
        return;
    case MessageCommand::archive:
        leaveSelection(message);
        m_scope.start(mail.archive(message));
        return;
    case MessageCommand::remove:
        leaveSelection(message);
        m_scope.start(mail.deleteMessage(message));
        return;
    case MessageCommand::spam:
        leaveSelection(message);
        m_scope.start(mail.reportSpam(message));
        return;
    case MessageCommand::snooze:
        m_scope.start(snooze(message));
        return;
    }
}

void MessageCommandRunner::leaveSelection(const StoredMessage& message)
{
    const auto& selection = m_context.selection->value();
    if (selection && selection->key() == message.key()) {
        m_context.selection->publish(std::nullopt);
    }
}

QCoro::Task<void> MessageCommandRunner::snooze(StoredMessage message)
{
    if (!m_host) {
        co_return;
    }
    const auto until = co_await m_scope.within(pickSnoozeTime(m_host->window(), m_context.clock->now()));
    if (!until || (m_hooks.isShown && !m_hooks.isShown(message))) {
        co_return;
    }
    leaveSelection(message);
    m_scope.start(m_context.mail->snooze(message, *until));
}

} // namespace ostrel
