#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// A change to a message that the server has not received yet. Moving to the
// trash is `deleteMessage` ("delete" is reserved in C++), as on MailProvider.
enum class OperationType { markRead, markUnread, star, unstar, archive, move, deleteMessage, markSpam };

// The type that undoes this one (read/unread, star/unstar), if any.
std::optional<OperationType> oppositeOf(OperationType type);

// The stored name: "markRead", "markUnread", "star", "unstar", "archive",
// "move", "delete", "markSpam".
QString operationTypeName(OperationType type);
// Absent for a name this version does not know.
std::optional<OperationType> operationTypeFromName(const QString& name);

} // namespace ostrel
