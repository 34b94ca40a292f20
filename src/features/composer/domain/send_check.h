#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel {

// Whether the user's own text (the quotation of an answered message and a
// forwarded message left out) says something is attached: "attached",
// "attachment(s)" or "enclosed", in any case.
bool mentionsAnAttachment(const QString& body);

// The largest message the provider takes, in bytes as sent (attachments
// encoded in base64); none when the provider does not say.
std::optional<qint64> sizeLimitOf(const QString& providerType);

// About how large a message with this text and these attachments is once
// encoded for sending.
qint64 encodedSize(const QString& body, qint64 attachmentBytes);

} // namespace ostrel
