#include "features/mail/presentation/message_list/row_menu.h"

namespace ostrel {

QList<MenuEntry> rowMenuEntries(const StoredMessage& message, bool canAnswer)
{
    QList<MenuEntry> entries{{QStringLiteral("open"), QStringLiteral("Open"), QStringLiteral("mail-open"), {}}};
    if (canAnswer) {
        entries << MenuEntry::separator()
                << MenuEntry{QStringLiteral("reply"), QStringLiteral("Reply"), QStringLiteral("reply"),
                             {QStringLiteral("R")}}
                << MenuEntry{QStringLiteral("replyAll"), QStringLiteral("Reply all"), QStringLiteral("reply-all"),
                             {QStringLiteral("Shift"), QStringLiteral("R")}}
                << MenuEntry{QStringLiteral("forward"), QStringLiteral("Forward"), QStringLiteral("forward"),
                             {QStringLiteral("F")}};
    }
    entries << MenuEntry::separator()
            << MenuEntry{QStringLiteral("star"),
                         message.isStarred ? QStringLiteral("Unstar") : QStringLiteral("Star"),
                         QStringLiteral("star"),
                         {}}
            << MenuEntry{QStringLiteral("read"),
                         message.isRead ? QStringLiteral("Mark as unread") : QStringLiteral("Mark as read"),
                         message.isRead ? QStringLiteral("mail") : QStringLiteral("mail-open"),
                         {}}
            << MenuEntry{QStringLiteral("archive"), QStringLiteral("Archive"), QStringLiteral("archive"),
                         {QStringLiteral("E")}}
            << MenuEntry{QStringLiteral("delete"), QStringLiteral("Move to trash"), QStringLiteral("trash-2"),
                         {QStringLiteral("Del")}}
            << MenuEntry{QStringLiteral("snooze"), QStringLiteral("Snooze"), QStringLiteral("alarm-clock"), {}}
            << MenuEntry{QStringLiteral("spam"), QStringLiteral("Report spam"), QStringLiteral("octagon-alert"), {}};
    return entries;
}

} // namespace ostrel
