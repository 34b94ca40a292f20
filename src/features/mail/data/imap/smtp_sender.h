#pragma once

#include "features/mail/domain/imap_config.h"
#include "features/mail/data/imap/mail_connection_settings.h"
#include "features/mail/data/mime/outgoing_message.h"

namespace ostrel {

// Hands one message to the account's SMTP server over libetpan: implicit TLS
// to the SMTP host (the IMAP host when none is set) with the certificate
// checked before anything is sent, EHLO "ostrel", AUTH PLAIN, MAIL FROM,
// RCPT TO for every recipient, DATA, and QUIT whether or not that worked;
// all of it within the settings' smtpSendLimit and smtpReadLimit.
// Blocking. Failures raise MailServerException with the server's reply and
// its retry advice (see smtpFailureAdvice).
class SmtpSender {
public:
    SmtpSender(ImapConfig config, MailConnectionSettings settings);

    void send(const OutgoingMessage& message) const;

private:
    ImapConfig m_config;
    MailConnectionSettings m_settings;
};

} // namespace ostrel
