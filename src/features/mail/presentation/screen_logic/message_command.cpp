#include "features/mail/presentation/screen_logic/message_command.h"

namespace ostrel {

MessageCommandLook lookOf(MessageCommand command, const StoredMessage& message)
{
    switch (command) {
    case MessageCommand::open:
        return {QStringLiteral("Open"), QStringLiteral("mail-open"), {}};
    case MessageCommand::reply:
        return {QStringLiteral("Reply"), QStringLiteral("reply"), {QStringLiteral("R")}};
    case MessageCommand::replyAll:
        return {QStringLiteral("Reply all"), QStringLiteral("reply-all"), {QStringLiteral("Shift"), QStringLiteral("R")}};
    case MessageCommand::forward:
        return {QStringLiteral("Forward"), QStringLiteral("forward"), {QStringLiteral("F")}};
    case MessageCommand::star:
        return {message.isStarred ? QStringLiteral("Unstar") : QStringLiteral("Star"), QStringLiteral("star"), {}};
    case MessageCommand::read:
        return message.isRead ? MessageCommandLook{QStringLiteral("Mark as unread"), QStringLiteral("mail"), {}}
                              : MessageCommandLook{QStringLiteral("Mark as read"), QStringLiteral("mail-open"), {}};
    case MessageCommand::archive:
        return {QStringLiteral("Archive"), QStringLiteral("archive"), {QStringLiteral("E")}};
    case MessageCommand::remove:
        return {QStringLiteral("Move to trash"), QStringLiteral("trash-2"), {QStringLiteral("Del")}};
    case MessageCommand::snooze:
        return {QStringLiteral("Snooze"), QStringLiteral("alarm-clock"), {}};
    case MessageCommand::spam:
        return {QStringLiteral("Report spam"), QStringLiteral("octagon-alert"), {}};
    }
    return {};
}

bool needsComposer(MessageCommand command)
{
    return command == MessageCommand::reply || command == MessageCommand::replyAll
        || command == MessageCommand::forward;
}

QList<MessageCommand> allMessageCommands()
{
    return {MessageCommand::open,  MessageCommand::reply,   MessageCommand::replyAll, MessageCommand::forward,
            MessageCommand::star,  MessageCommand::read,    MessageCommand::archive,  MessageCommand::remove,
            MessageCommand::snooze, MessageCommand::spam};
}

QString idOf(MessageCommand command)
{
    switch (command) {
    case MessageCommand::open:
        return QStringLiteral("open");
    case MessageCommand::reply:
        return QStringLiteral("reply");
    case MessageCommand::replyAll:
        return QStringLiteral("replyAll");
    case MessageCommand::forward:
        return QStringLiteral("forward");
    case MessageCommand::star:
        return QStringLiteral("star");
    case MessageCommand::read:
        return QStringLiteral("read");
    case MessageCommand::archive:
        return QStringLiteral("archive");
    case MessageCommand::remove:
        return QStringLiteral("delete");
    case MessageCommand::snooze:
        return QStringLiteral("snooze");
    case MessageCommand::spam:
        return QStringLiteral("spam");
    }
    return {};
}

std::optional<MessageCommand> commandWithId(const QString& id)
{
    for (const MessageCommand command : allMessageCommands()) {
        if (idOf(command) == id) {
            return command;
        }
    }
    return std::nullopt;
}

} // namespace ostrel
