#pragma once

#include "features/mail/domain/mail_attachment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// One message as fetched in full from a backend. Addresses are lower-case.
struct MailMessage {
    QString remoteId;
    QString fromAddress;
    std::optional<QString> fromDisplay;
    std::optional<QString> subject;
    std::optional<QString> plainText;
    std::optional<QString> html;
    std::optional<QDateTime> sentAt;
    QStringList to;
    QStringList cc;
    std::optional<QString> rfcMessageId;
    QStringList references;
    QList<MailAttachment> attachments;

    bool operator==(const MailMessage&) const = default;
};

} // namespace ostrel
