#pragma once

#include "features/mail/domain/stored_message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// What the user can do to one message. Each command is described here once;
// the row menu, the keyboard, the reader's buttons and the swipes all take
// their text, icon and keys from it and carry it out through one runner.
enum class MessageCommand { open, reply, replyAll, forward, star, read, archive, remove, snooze, spam };

// How a command shows for a message.
struct MessageCommandLook {
    // Follows the message's flags ("Star" or "Unstar").
    QString text;
    // An icon of assets/icons by name.
    QString icon;
    // The keyboard shortcut as key caps ("Shift", "R"); empty without one.
    QStringList keys;
};

MessageCommandLook lookOf(MessageCommand command, const StoredMessage& message);

// Reply, reply all and forward open the compose window: they are offered only
// where the window has one.
bool needsComposer(MessageCommand command);

// Every command, in the order the row menu lists them.
QList<MessageCommand> allMessageCommands();

// A command's stable name ("replyAll"), for menu entries, and back.
QString idOf(MessageCommand command);
std::optional<MessageCommand> commandWithId(const QString& id);

} // namespace ostrel
