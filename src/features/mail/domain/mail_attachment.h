#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// One attachment of a stored or fetched message; `id` is the backend's handle
// for downloading it (Gmail or Graph attachment id, IMAP part number).
struct MailAttachment {
    QString id;
    QString filename;
    std::optional<QString> mimeType;
    qint64 sizeBytes = 0;

    bool operator==(const MailAttachment&) const = default;
};

} // namespace ostrel
