#include "features/mail/presentation/message_list/row_menu.h"

#include "features/mail/presentation/screen_logic/message_command.h"

namespace ostrel {

QList<MenuEntry> rowMenuEntries(const StoredMessage& message, bool canAnswer)
{
    QList<MenuEntry> entries;
    for (const MessageCommand command : allMessageCommands()) {
        if (needsComposer(command) && !canAnswer) {
            continue;
        }
        // Rules between opening, answering and the rest.
        if (command == MessageCommand::star || (command == MessageCommand::reply && canAnswer)) {
            entries << MenuEntry::separator();
        }
        const MessageCommandLook look = lookOf(command, message);
        entries << MenuEntry{idOf(command), look.text, look.icon, look.keys};
    }
    return entries;
}

} // namespace ostrel
