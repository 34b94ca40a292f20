#pragma once

#include <QString>

namespace ostrel {

enum class DraftKind { fresh, reply, replyAll, forward };

QString draftKindName(DraftKind kind);
// An unknown or empty name reads as fresh.
DraftKind draftKindFromName(const QString& name);

} // namespace ostrel
