#pragma once

#include "features/mail/domain/draft_input.h"
#include "features/mail/domain/draft_message.h"

#include <QString>
#include <QStringList>

namespace ostrel {

// The outgoing message. With a signature it goes out as plain text and HTML,
// the signature below the "-- " separator line (RFC 3676); without one as
// plain text only. The body is never trimmed.
DraftMessage composeDraft(DraftInput input);

// Readable plain text of a small piece of HTML such as a signature: line
// breaks for <br> and closing block tags, tags dropped, the six common
// entities decoded once, blank runs folded, trimmed.
QString stripHtml(const QString& html);

// The addresses of a To/Cc/Bcc field, split at "," and ";", trimmed, empty
// pieces dropped; nothing else is checked.
QStringList parseAddresses(const QString& field);

} // namespace ostrel
