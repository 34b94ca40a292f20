#pragma once

#include "features/mail/domain/draft_kind.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// A message being written, or waiting in the outbox.
struct LocalDraft {
    QString id;
    QString accountId;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    std::optional<QString> subject;
    QString body;
    QString status = draft_statuses::draft;
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo;
    std::optional<QString> threadRemoteId;
    std::optional<QString> rfcInReplyTo;
    QStringList rfcReferences;
    bool includeSignature = true;
    QStringList attachmentPaths;
    std::optional<QString> forwardOf;
    std::optional<QDateTime> sendAfter;
    QDateTime updatedAt;
    // Why the server refused it, for a draft "not_sent".
    std::optional<QString> failure;

    // A copy with a new status and change time; `sendAfter`, when given,
    // replaces the old value (an empty optional inside clears it).
    LocalDraft withStatus(QString newStatus, QDateTime newUpdatedAt,
                          std::optional<std::optional<QDateTime>> newSendAfter = std::nullopt) const
    {
        auto copy = *this;
        copy.status = std::move(newStatus);
        copy.updatedAt = std::move(newUpdatedAt);
        if (newSendAfter) {
            copy.sendAfter = *newSendAfter;
        }
        return copy;
    }

    bool operator==(const LocalDraft&) const = default;
};

// Whether the outbox may claim the draft now: queued, with no send time or
// one that has come.
inline bool isClaimable(const LocalDraft& draft, const QDateTime& now)
{
    return draft.status == draft_statuses::outbox && (!draft.sendAfter || *draft.sendAfter <= now);
}

// The remote id under which a sent draft's own copy is filed in "SENT"; the
// store holding it means the draft went out.
inline QString sentCopyRemoteId(const QString& draftId)
{
    return QStringLiteral("sent-") + draftId;
}

} // namespace ostrel
