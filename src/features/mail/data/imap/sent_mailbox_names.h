#pragma once

#include "features/mail/data/imap/imap_client.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace ostrel {

// For servers that mark no mailbox \Sent (RFC 6154): the mailbox another
// client would have kept sent mail in, by the usual names ("Sent", then
// "Sent Items", then "Sent Messages", in any case) at the top level or
// under one of the user's namespace prefixes ("INBOX/Sent"). Mailboxes that
// cannot be selected do not count. None when no listed mailbox has such a name.
std::optional<QByteArray> sentMailboxByName(const std::vector<ListedMailbox>& mailboxes,
                                            const QList<QByteArray>& namespacePrefixes);

// Where a new Sent mailbox goes: "Sent" under the first namespace prefix.
QByteArray newSentMailboxName(const QList<QByteArray>& namespacePrefixes);

} // namespace ostrel
