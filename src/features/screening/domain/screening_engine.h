#pragma once

#include "features/screening/domain/sender_rule.h"
#include "features/screening/domain/domain_block_guard.h"
#include "features/screening/domain/risk_flags.h"
#include "features/screening/domain/sender_decision.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ostrel {

// Decides whether mail from a sender is shown, hidden or held for review, from
// the account's sender rules and known correspondents. Stateless and pure.
class ScreeningEngine {
public:
    // Trimmed and lower-cased.
    static QString normalizeAddress(const QString& address);
    // The part after the last "@" of the normalised address, or all of it
    // when it has no "@".
    static QString domainOf(const QString& address);
    static bool isPublicMailboxDomain(const QString& domain);

    // An address rule beats any domain rule; among rules of one kind the
    // highest priority wins, the earliest listed among equals.
    SenderDecision decide(const QString& senderAddress, const QSet<QString>& knownCorrespondents,
                          const QList<SenderRule>& rules) const;
    DomainBlockGuard domainBlockGuard(const QString& domain) const;
    RiskFlags assessRisk(const std::optional<QString>& displayName, const QString& address) const;
};

} // namespace ostrel
