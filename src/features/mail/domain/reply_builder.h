#pragma once

#include "features/mail/domain/mail_message.h"
#include "features/mail/domain/reply_seed.h"
#include "features/mail/domain/stored_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

// "Re: " before the subject, any chain of Re:/AW: prefixes folded into it.
QString replySubject(const std::optional<QString>& subject);
// "Fwd: " before the subject, any chain of Fw:/Fwd:/WG: prefixes folded into it.
QString forwardSubject(const std::optional<QString>& subject);

// "Ann <ann@example.com>", or the address alone when there is no name.
QString senderPhrase(const QString& address, const std::optional<QString>& displayName);
// "2025-03-07 at 9:05" in local time, or "an earlier date".
QString datePhrase(const std::optional<QDateTime>& date);

// "On <date>, <sender> wrote:" and the body with "> " before every line.
QString quotePlain(const QString& address, const std::optional<QString>& displayName,
                   const std::optional<QDateTime>& date, const QString& body);
// The "Forwarded message" block: sender, date, subject, a blank line, the body.
QString forwardBlockPlain(const QString& address, const std::optional<QString>& displayName,
                          const std::optional<QDateTime>& date, const std::optional<QString>& subject,
                          const QString& body);

// The starting point of a reply, reply-all or forward of `header`. `full` is
// the same message fetched from the server, absent when that failed; without
// it only the header's preview is quoted and reply-all answers the sender
// alone. `ownAddress` and the sender are never copied from the To/Cc lists.
ReplySeed buildReplySeed(const std::optional<MailMessage>& full, DraftKind kind, const StoredMessage& header,
                         const QString& ownAddress);

} // namespace ostrel
