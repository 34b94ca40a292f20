#pragma once

#include "features/mail/domain/mail_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel {

// Reads a whole message as fetched with BODY.PEEK[] into a MailMessage:
// sender, recipients and subject decoded, the first text/plain and text/html
// parts as text, the Date header, Message-ID and References as written, and
// one attachment per part whose disposition is "attachment", with its IMAP
// part number as id. Broken mail yields what can be read; input that is not
// a message at all raises MailServerException naming `remoteId`.
MailMessage decodeMimeMessage(const QByteArray& raw, const QString& remoteId);

// The decoded content of the leaf part with IMAP part number `partId`
// ("1", "2", "1.2"), or nothing when there is no such part or it has no content.
std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId);

} // namespace ostrel
