#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The connection settings of one IMAP account, kept as JSON in the secure
// key store under "imap_config_" + email.
struct ImapConfig {
    QString email;
    QString imapHost;
    int imapPort = 993;
    QString username;
    QString password;
    // The IMAP host serves SMTP too when absent.
    std::optional<QString> smtpHost;
    int smtpPort = 465;

    QString effectiveSmtpHost() const { return smtpHost.value_or(imapHost); }

    bool operator==(const ImapConfig&) const = default;
};

} // namespace ostrel
