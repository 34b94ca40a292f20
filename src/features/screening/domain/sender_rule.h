#pragma once

#include <QString>

namespace ostrel {

enum class RuleType { address, domain };

enum class SenderAction { accept, block, screen, markSpam, muteNotifications, allowNotifications };

QString ruleTypeName(RuleType type);
// "domain" reads as domain; every other name as address.
RuleType ruleTypeFromName(const QString& name);

QString senderActionName(SenderAction action);
// An unknown name reads as screen.
SenderAction senderActionFromName(const QString& name);

// One screening rule of an account.
struct SenderRule {
    RuleType ruleType = RuleType::address;
    QString normalizedValue;
    SenderAction action = SenderAction::screen;
    int priority = 0;

    bool operator==(const SenderRule&) const = default;
};

} // namespace ostrel
