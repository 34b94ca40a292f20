#pragma once

#include "features/mail/domain/draft_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ostrel {

// A message ready for SMTP: envelope sender, every recipient (To, Cc and
// Bcc) and the exact text to transmit, which carries no Bcc line.
struct OutgoingMessage {
    QString from;
    QStringList recipients;
    QByteArray data;
};

// Builds the RFC 5322 message for `draft` sent from `fromAddress` at `date`:
// text/plain, or multipart/alternative with the HTML, wrapped in
// multipart/mixed with base64 attachments when there are any; UTF-8 text;
// Message-Id "<uniqueId@host of fromAddress>". Raises MailServerException
// "500 no recipients" when there is nobody to send to, and when an address
// could break the SMTP command it would be sent in.
OutgoingMessage buildOutgoingMessage(const DraftMessage& draft, const QString& fromAddress, const QDateTime& date,
                                     const QString& uniqueId);

} // namespace ostrel
