#pragma once

#include "features/mail/domain/draft_kind.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The prefilled compose window of a reply, reply-all or forward.
struct ReplySeed {
    DraftKind kind = DraftKind::reply;
    // The mailbox the answered or forwarded message belongs to: the answer
    // goes out from it.
    QString accountId;
    QStringList to;
    QStringList cc;
    QString subject;
    // The quotation (reply) or the forwarded-message block (forward).
    QString quoted;
    // Remote id of the answered or forwarded message.
    QString inReplyTo;
    std::optional<QString> threadRemoteId;
    // Message-ID of the source, for the In-Reply-To header (RFC 5322 3.6.4).
    std::optional<QString> rfcInReplyTo;
    QStringList rfcReferences;
    // Remote id of the forwarded message, whose attachments go along.
    std::optional<QString> forwardOf;

    bool operator==(const ReplySeed&) const = default;
};

} // namespace ostrel
