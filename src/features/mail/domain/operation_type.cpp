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

} // namespace ostrel
