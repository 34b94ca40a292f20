#pragma once

#include "core/errors/ostrel_exception.h"

namespace ostrel {

// A failure of the IMAP or SMTP conversation (connection, login, a refused
// command) or of reading a fetched message. Its text is the line shown to the
// user, usually the failed step followed by the server's own answer.
class MailServerException : public OstrelException {
public:
    using OstrelException::OstrelException;
};

} // namespace ostrel
