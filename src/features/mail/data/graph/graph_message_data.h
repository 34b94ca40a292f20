#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// A Graph message resource as the provider needs it.
struct GraphMessageData {
    QString id;
    // Lower-case; empty when the message has no sender.
    QString fromAddress;
    std::optional<QString> fromDisplay;
    std::optional<QString> subject;
    std::optional<QString> bodyPreview;
    std::optional<QDateTime> receivedDateTime;
    // At most one of the two, after the body's content type.
    std::optional<QString> textContent;
    std::optional<QString> htmlContent;
    QStringList to;
    QStringList cc;
    std::optional<QString> internetMessageId;
    bool hasAttachments = false;

    bool operator==(const GraphMessageData&) const = default;
};

} // namespace ostrel
