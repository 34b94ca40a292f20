#pragma once

#include "features/mail/domain/imap_config.h"

#include <QString>

namespace ostrel {

// {"email", "imapHost", "imapPort", "username", "password", "smtpHost",
// "smtpPort"} in this order; "smtpHost" is null when absent.
QString imapConfigToJson(const ImapConfig& config);

// Reads the stored form; absent ports take 993 and 465, an absent or null
// "smtpHost" stays absent. Raises GoogleAuthException when the text is not
// such an object or a required text is missing.
ImapConfig imapConfigFromJson(const QString& json);

} // namespace ostrel
