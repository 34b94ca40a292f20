#pragma once

#include "features/mail/data/imap/mail_connection_settings.h"

#include <QString>

#include <chrono>

namespace ostrel::testing {

// The directory with the run's test CA (ca.crt) and the certificates issued
// by scripts/mail-servers/make-certs.sh ("server", "elsewhere",
// "untrusted", each with its .crt and .key): the mail servers' own when the
// suite runs under scripts/with-mail-servers.sh, otherwise made once for
// this process in a temporary directory.
QString testCertificateDirectory();

// Mail connections that trust the test CA besides the system's store.
MailConnectionSettings settingsTrustingTestCa(
    std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout);

} // namespace ostrel::testing
