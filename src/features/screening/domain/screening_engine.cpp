#include "features/screening/domain/screening_engine.h"

#include <QRegularExpression>

#include <QSet>

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

// Large consumer mail services: blocking one of these domains hides mail from
// a great many unrelated people.
const std::array<QString, 16> kPublicMailboxDomains{
    QStringLiteral("gmail.com"),    QStringLiteral("googlemail.com"), QStringLiteral("outlook.com"),
    QStringLiteral("hotmail.com"),  QStringLiteral("live.com"),       QStringLiteral("msn.com"),
    QStringLiteral("yahoo.com"),    QStringLiteral("ymail.com"),      QStringLiteral("icloud.com"),
    QStringLiteral("me.com"),       QStringLiteral("mac.com"),        QStringLiteral("aol.com"),
    QStringLiteral("proton.me"),    QStringLiteral("protonmail.com"), QStringLiteral("gmx.com"),
    QStringLiteral("mail.com"),
};

// Domains that must never be blocked at all. None today; the check stays so
// that adding one needs no change elsewhere.
const QSet<QString> kNeverBlockedDomains;

const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));
    return pattern;
}

SenderDecision decisionOf(SenderAction action)
{
    switch (action) {
    case SenderAction::accept:
    case SenderAction::allowNotifications:
    case SenderAction::muteNotifications:
        return SenderDecision::accept;
    case SenderAction::block:
    case SenderAction::markSpam:
        return SenderDecision::block;
    case SenderAction::screen:
        break;
    }
    return SenderDecision::screen;
}

const SenderRule* bestMatch(const QList<SenderRule>& rules, RuleType type, const QString& value)
{
    const SenderRule* best = nullptr;
    for (const auto& rule : rules) {
        if (rule.ruleType != type || ScreeningEngine::normalizeAddress(rule.normalizedValue) != value) {
            continue;
        }
        if (best == nullptr || rule.priority > best->priority) {
            best = &rule;
        }
    }
    return best;
}

bool isAsciiLetter(uint codePoint)
{
    return (codePoint >= 'A' && codePoint <= 'Z') || (codePoint >= 'a' && codePoint <= 'z');
}

} // namespace

QString ScreeningEngine::normalizeAddress(const QString& address)
{
    return address.trimmed().toLower();
}

QString ScreeningEngine::domainOf(const QString& address)
{
    const auto normalized = normalizeAddress(address);
    const auto at = normalized.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? normalized : normalized.mid(at + 1);
}

bool ScreeningEngine::isPublicMailboxDomain(const QString& domain)
{
    const auto normalized = normalizeAddress(domain);
    return std::find(kPublicMailboxDomains.begin(), kPublicMailboxDomains.end(), normalized)
        != kPublicMailboxDomains.end();
}

SenderDecision ScreeningEngine::decide(const QString& senderAddress, const QSet<QString>& knownCorrespondents,
                                       const QList<SenderRule>& rules) const
{
    const auto address = normalizeAddress(senderAddress);
    if (const auto* rule = bestMatch(rules, RuleType::address, address)) {
        return decisionOf(rule->action);
    }
    if (const auto* rule = bestMatch(rules, RuleType::domain, domainOf(address))) {
        return decisionOf(rule->action);
    }
    for (const auto& known : knownCorrespondents) {
        if (normalizeAddress(known) == address) {
            return SenderDecision::accept;
        }
    }
    return SenderDecision::screen;
}

DomainBlockGuard ScreeningEngine::domainBlockGuard(const QString& domain) const
{
    const auto normalized = normalizeAddress(domain);
    if (kNeverBlockedDomains.contains(normalized)) {
        return DomainBlockGuard::refused;
    }
    return isPublicMailboxDomain(normalized) ? DomainBlockGuard::requiresStrongWarning : DomainBlockGuard::allowed;
}

RiskFlags ScreeningEngine::assessRisk(const std::optional<QString>& displayName, const QString& address) const
{
    RiskFlags flags;
    if (displayName) {
        const auto match = addressPattern().match(*displayName);
        flags.nameAddressMismatch
            = match.hasMatch() && normalizeAddress(match.captured(0)) != normalizeAddress(address);
    }

    bool hasAsciiLetter = false;
    bool hasNonAscii = false;
    for (const uint codePoint : domainOf(address).toUcs4()) {
        hasAsciiLetter = hasAsciiLetter || isAsciiLetter(codePoint);
        hasNonAscii = hasNonAscii || codePoint > 127;
    }
    flags.mixedScripts = hasAsciiLetter && hasNonAscii;
    return flags;
}

} // namespace ostrel
