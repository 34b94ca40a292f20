#pragma once

#include "features/mail/domain/mail_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel {

// Reads a whole message as fetched with BODY.PEEK[] into a MailMessage:
// sender, recipients and subject decoded, the first unnamed text/plain and
// text/html parts as text, the Date header, Message-ID and References as
// written, and an attachment for every other leaf that is marked as one, has
// a file name or is not text, with its IMAP part number as id. Broken mail
// yields what can be read; input that is no message at all yields its text as
// the body, with no sender and no subject. A message past the MimeBudget
// raises UnreadableMessage before anything is decoded.
MailMessage decodeMimeMessage(const QByteArray& raw, const QString& remoteId);

// The decoded content of the leaf part with IMAP part number `partId`
// ("1", "2", "1.2"), or nothing when there is no such part or it has no
// content. UnreadableMessage as above.
std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId);

} // namespace ostrel
