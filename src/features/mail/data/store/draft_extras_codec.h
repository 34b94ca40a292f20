#pragma once

#include "features/mail/domain/local_draft.h"

#include <QString>

namespace ostrel {

// The fields of a LocalDraft that have no column of their own, as one JSON
// object with a fixed key order: to, cc, bcc, sendAfter (only when set),
// status, kind, threadRemoteId, rfcInReplyTo, rfcReferences,
// includeSignature, attachmentPaths, forwardOf.
QString encodeDraftExtras(const LocalDraft& draft);

// Fills those fields of `draft` (read from its columns) from the JSON text.
// Missing values take their defaults: empty lists, no sendAfter (also when it
// does not parse), status "draft", kind fresh, includeSignature true. Raises
// DatabaseException when the text is not a JSON object.
LocalDraft decodeDraftExtras(LocalDraft draft, const QString& json);

} // namespace ostrel
