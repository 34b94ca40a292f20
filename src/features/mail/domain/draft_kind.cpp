#include "features/mail/domain/draft_kind.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

const std::array<std::pair<DraftKind, QString>, 4> kNames{{
    {DraftKind::fresh, QStringLiteral("fresh")},
    {DraftKind::reply, QStringLiteral("reply")},
    {DraftKind::replyAll, QStringLiteral("replyAll")},
    {DraftKind::forward, QStringLiteral("forward")},
}};

} // namespace

QString draftKindName(DraftKind kind)
{
    for (const auto& [value, name] : kNames) {
        if (value == kind) {
            return name;
        }
    }
    return kNames.front().second;
}

DraftKind draftKindFromName(const QString& name)
{
    for (const auto& [value, known] : kNames) {
        if (known == name) {
            return value;
        }
    }
    return DraftKind::fresh;
}

} // namespace ostrel
