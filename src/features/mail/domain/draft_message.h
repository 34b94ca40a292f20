#pragma once

#include "features/mail/domain/draft_attachment_data.h"
#include "features/mail/domain/draft_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The outgoing message a backend sends.
struct DraftMessage {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    std::optional<QString> subject;
    QString plainText;
    std::optional<QString> html;
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo;
    std::optional<QString> threadRemoteId;
    std::optional<QString> rfcInReplyTo;
    QStringList rfcReferences;
    QList<DraftAttachmentData> attachments;
    // The left part of the Message-ID, the same for every attempt at one
    // draft; empty: a new one for this attempt.
    QString messageIdToken;

    bool operator==(const DraftMessage&) const = default;
};

} // namespace ostrel
