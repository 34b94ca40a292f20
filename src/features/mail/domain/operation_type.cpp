#include "features/mail/domain/operation_type.h"

namespace ostrel {

std::optional<OperationType> oppositeOf(OperationType type)
{
    switch (type) {
    case OperationType::markRead:
        return OperationType::markUnread;
    case OperationType::markUnread:
        return OperationType::markRead;
    case OperationType::star:
        return OperationType::unstar;
    case OperationType::unstar:
        return OperationType::star;
    case OperationType::archive:
    case OperationType::move:
    case OperationType::deleteMessage:
    case OperationType::markSpam:
        break;
    }
    return std::nullopt;
}

namespace {

struct NamedType {
    OperationType type;
    const char* name;
};

constexpr NamedType kNames[] = {
    {OperationType::markRead, "markRead"}, {OperationType::markUnread, "markUnread"},
    {OperationType::star, "star"},         {OperationType::unstar, "unstar"},
    {OperationType::archive, "archive"},   {OperationType::move, "move"},
    {OperationType::deleteMessage, "delete"}, {OperationType::markSpam, "markSpam"},
};

} // namespace

QString operationTypeName(OperationType type)
{
    for (const auto& entry : kNames) {
        if (entry.type == type) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

std::optional<OperationType> operationTypeFromName(const QString& name)
{
    for (const auto& entry : kNames) {
        if (name == QLatin1String(entry.name)) {
            return entry.type;
        }
    }
    return std::nullopt;
}

} // namespace ostrel
