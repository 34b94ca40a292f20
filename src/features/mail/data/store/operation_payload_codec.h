#pragma once

#include <QString>
#include <QVariantMap>

namespace ostrel {

// A queued operation's payload as JSON object text. Payload values are text
// (account, mailbox, folder, Message-ID); any other value is written as its
// text form.
QString encodeOperationPayload(const QVariantMap& payload);

// Raises DatabaseException when the text is not a JSON object or holds a
// value that is not text.
QVariantMap decodeOperationPayload(const QString& json);

} // namespace ostrel
