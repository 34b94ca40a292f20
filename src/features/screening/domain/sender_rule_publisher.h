#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace ostrel {

// One sender rule as the platform service takes it. Wire keys: "account_ref",
// "rule_type" ("address" or "domain"), "normalized_value", "action" ("accept"
// or "block").
struct SenderRuleUpload {
    QString accountRef;
    QString ruleType;
    QString normalizedValue;
    QString action;

    bool operator==(const SenderRuleUpload&) const = default;
};

// Where the user's accept and block decisions are shared with the platform
// service, so that the user's other devices screen the same way. Rules are
// pushed only while the user is signed in.
class SenderRulePublisher {
public:
    virtual ~SenderRulePublisher() = default;
    virtual bool isSignedIn() const = 0;
    virtual QCoro::Task<void> pushSenderRules(QList<SenderRuleUpload> rules) = 0;
};

} // namespace ostrel
