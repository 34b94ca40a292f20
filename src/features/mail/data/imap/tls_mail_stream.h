#pragma once

#include "features/mail/data/imap/mail_connection_settings.h"
#include "features/mail/data/imap/operation_deadline.h"
#include "features/mail/data/imap/read_budget.h"

#include <libetpan/libetpan.h>

#include <QString>

#include <memory>

namespace ostrel {

// Opens a TCP connection to host:port, performs the TLS handshake (with the
// host as SNI when it is a name) and verifies the server's certificate chain
// and host name before anything is read or written. libetpan checks nothing
// itself, so this is the only thing standing between a password and a rogue
// server. Connecting and the handshake are each bounded by the settings'
// timeout, as is every later wait for the server on the stream, and all of
// it by the operation's `deadline`; what the stream reads counts against
// `readBudget` (see limitStreamTo).
//
// Returns an open stream for the caller to own. Raises MailServerException
// when the connection or handshake fails, and TlsVerificationException (the
// stream closed without a byte sent) when the peer is not trusted.
mailstream* openVerifiedTlsStream(const QString& host, int port, const MailConnectionSettings& settings,
                                  const QString& service, std::shared_ptr<const OperationDeadline> deadline,
                                  std::shared_ptr<ReadBudget> readBudget);

} // namespace ostrel
