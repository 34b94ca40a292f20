#include "features/screening/domain/sender_rule.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

const std::array<std::pair<SenderAction, QString>, 6> kActionNames{{
    {SenderAction::accept, QStringLiteral("accept")},
    {SenderAction::block, QStringLiteral("block")},
    {SenderAction::screen, QStringLiteral("screen")},
    {SenderAction::markSpam, QStringLiteral("markSpam")},
    {SenderAction::muteNotifications, QStringLiteral("muteNotifications")},
    {SenderAction::allowNotifications, QStringLiteral("allowNotifications")},
}};

} // namespace

QString ruleTypeName(RuleType type)
{
    return type == RuleType::domain ? QStringLiteral("domain") : QStringLiteral("address");
}

RuleType ruleTypeFromName(const QString& name)
{
    return name == QStringLiteral("domain") ? RuleType::domain : RuleType::address;
}

QString senderActionName(SenderAction action)
{
    for (const auto& [value, name] : kActionNames) {
        if (value == action) {
            return name;
        }
    }
    return QStringLiteral("screen");
}

SenderAction senderActionFromName(const QString& name)
{
    for (const auto& [value, known] : kActionNames) {
        if (known == name) {
            return value;
        }
    }
    return SenderAction::screen;
}

} // namespace ostrel
