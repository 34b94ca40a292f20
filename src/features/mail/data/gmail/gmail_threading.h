#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The headers a reply needs: Message-ID, References and the recipients.
struct GmailThreading {
    std::optional<QString> messageId;
    QStringList references;
    QStringList to;
    QStringList cc;

    bool operator==(const GmailThreading&) const = default;
};

} // namespace ostrel
