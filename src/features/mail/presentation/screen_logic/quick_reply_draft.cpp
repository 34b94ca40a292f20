#include "features/mail/presentation/screen_logic/quick_reply_draft.h"

namespace ostrel {

LocalDraft quickReplyDraft(const ReplySeed& seed, const StoredMessage& message, const QString& text,
                           const QDateTime& now, qint64 nowMicroseconds)
{
    LocalDraft draft;
    draft.id = QStringLiteral("qr-") + QString::number(nowMicroseconds);
    draft.accountId = message.accountId;
    draft.to = seed.to;
    draft.subject = seed.subject;
    draft.body = text + QStringLiteral("\n\n") + seed.quoted;
    draft.status = draft_statuses::draft;
    draft.kind = DraftKind::reply;
    draft.inReplyTo = seed.inReplyTo;
    draft.threadRemoteId = seed.threadRemoteId;
    draft.rfcInReplyTo = seed.rfcInReplyTo;
    draft.rfcReferences = seed.rfcReferences;
    draft.includeSignature = true;
    draft.updatedAt = now;
    return draft;
}

} // namespace ostrel
