#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

struct GmailMessageMeta {
    QString id;
    // Lower-case; empty when the message has no From header.
    QString fromAddress;
    std::optional<QString> fromDisplay;
    std::optional<QString> subject;
    std::optional<QDateTime> sentAt;

    bool operator==(const GmailMessageMeta&) const = default;
};

} // namespace ostrel
