#include "features/mail/data/imap/sent_mailbox_names.h"

#include <algorithm>

namespace ostrel {
namespace {

const QList<QByteArray> kUsualNames{"Sent", "Sent Items", "Sent Messages"};

bool selectable(const ListedMailbox& mailbox)
{
    return !mailbox.has("noselect") && !mailbox.has("nonexistent");
}

} // namespace

std::optional<QByteArray> sentMailboxByName(const std::vector<ListedMailbox>& mailboxes,
                                            const QList<QByteArray>& namespacePrefixes)
{
    QList<QByteArray> prefixes{QByteArray()};
    prefixes.append(namespacePrefixes);
    for (const auto& name : kUsualNames) {
        for (const auto& prefix : prefixes) {
            const auto wanted = prefix + name;
            const auto found = std::find_if(mailboxes.begin(), mailboxes.end(), [&](const ListedMailbox& mailbox) {
                return selectable(mailbox) && mailbox.name.compare(wanted, Qt::CaseInsensitive) == 0;
            });
            if (found != mailboxes.end()) {
                return found->name;
            }
        }
    }
    return std::nullopt;
}

QByteArray newSentMailboxName(const QList<QByteArray>& namespacePrefixes)
{
    return namespacePrefixes.value(0) + kUsualNames.first();
}

} // namespace ostrel
