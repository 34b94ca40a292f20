#pragma once

#include <QString>

namespace ostrel {

// What libetpan's result codes mean, since it has no text for its IMAP codes
// (and its SMTP text misses the authentication ones).
QString imapErrorText(int code);
QString smtpErrorText(int code);

// Whether an IMAP code means the server answered NO or BAD to a command, so
// that its response text says why.
bool isImapCommandRefusal(int code);

} // namespace ostrel
