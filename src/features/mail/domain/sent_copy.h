#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ostrel {

// A message that went out, to be kept in the account's Sent mailbox on the
// server, for servers that do not file what their SMTP service sends.
struct SentCopy {
    // The Message-ID header of what went out, angle brackets kept.
    QString rfcMessageId;
    // The message exactly as it went out, with its Bcc header kept, as a
    // sender's own copy has it.
    QByteArray content;
    // When it went out; the copy arrives in the mailbox with this time.
    QDateTime sentAt;

    bool operator==(const SentCopy&) const = default;
};

} // namespace ostrel
