#pragma once

#include "core/errors/retry_advice.h"

namespace ostrel {

// What a failed IMAP step says about trying again: a lost or refused
// connection may mend itself; a refused command or login needs other
// settings or another request. (libetpan keeps only the text of a NO, not
// its response code, so a NO [UNAVAILABLE] counts as lasting too.)
RetryAdvice imapFailureAdvice(int code);

// The same for a failed SMTP step. `replyCode` is the server's reply to the
// failed command, 0 when none came (a lost connection, a time limit). 4xx
// replies and lost connections are transient, 5xx replies are not (RFC 5321
// section 4.2.1). Once the message itself has been handed over after DATA,
// only a 4xx or 5xx reply says it was not delivered; a connection lost
// before the reply leaves it open.
RetryAdvice smtpFailureAdvice(int code, int replyCode, bool messageHandedOver);

} // namespace ostrel
