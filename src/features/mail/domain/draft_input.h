#pragma once

#include "features/mail/domain/draft_attachment_data.h"
#include "features/mail/domain/draft_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// What the user wrote, as handed to composeDraft (fill it with designated
// initialisers). `signature` is HTML, absent when none is to be added.
struct DraftInput {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    std::optional<QString> subject;
    QString body;
    std::optional<QString> signature;
    DraftKind kind = DraftKind::fresh;
    std::optional<QString> inReplyTo;
    std::optional<QString> threadRemoteId;
    std::optional<QString> rfcInReplyTo;
    QStringList rfcReferences;
    QList<DraftAttachmentData> attachments;
};

} // namespace ostrel
