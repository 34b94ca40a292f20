/*
 * Checks the sender screening rules through tables of cases, one parameterised suite per question:
 * what to decide for a sender, what each listed action means, and which risk signs an address
 * shows. A decision looks at address rules first, then domain rules, then known correspondents,
 * and screens the sender if none applies. Addresses, domains and stored rule values are compared
 * in normalised form, so many cases pass them in with odd case or spaces. Plain tests at the end
 * of the decision part cover address splitting and the warning for public mail domains.
 */
#include "features/screening/domain/screening_engine.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Already in normalised form, so cases can use it both as the sender and as the value a rule
// should match.
const QString kSender = QStringLiteral("carl@shop.example");

// Priority defaults to 0, so cases that leave it out compare rules of equal rank.
SenderRule addressRule(const QString& value, SenderAction action, int priority = 0)
{
    return SenderRule{.ruleType = RuleType::address, .normalizedValue = value, .action = action, .priority = priority};
}

SenderRule domainRule(const QString& value, SenderAction action, int priority = 0)
{
    return SenderRule{.ruleType = RuleType::domain, .normalizedValue = value, .action = action, .priority = priority};
}

struct DecideCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in its suite.
    const char* name;
    QString sender;
    QSet<QString> known;
    QList<SenderRule> rules;
    SenderDecision expected;
};

// GoogleTest finds this overload through the namespace of DecideCase, so the two must stay
// together. Without it a failure would print the struct as raw bytes.
void PrintTo(const DecideCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScreeningDecide : public ::testing::TestWithParam<DecideCase> { };

// The kind of rule outranks its priority: an address rule that blocks with priority 0 beats a
// domain rule that accepts with priority 10. A matching rule of either kind also outranks the list
// of known correspondents, so a known sender can still be blocked or screened.
TEST_P(ScreeningDecide, DecidesBySenderRulesThenKnownCorrespondents)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScreeningEngine().decide(c.sender, c.known, c.rules), c.expected);
}

// Among rules of one kind the highest priority wins, and the earliest wins a tie. With block at 5,
// accept at 2 and screen at 5, the second is too low and the third only ties, so block stands. A
// rule that matches nothing leaves the sender screened, and so does an address rule holding just a
// domain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreeningDecide,
    ::testing::Values(
        DecideCase{"unknownSenderIsScreened", QStringLiteral("  Carl@Shop.Example "), {}, {}, SenderDecision::screen},
        DecideCase{"knownCorrespondentIsAccepted",
                   QStringLiteral("  Carl@Shop.Example "),
                   {kSender},
                   {},
                   SenderDecision::accept},
        DecideCase{"knownEntriesAreNormalisedToo",
                   kSender,
                   {QStringLiteral(" CARL@shop.example  ")},
                   {},
                   SenderDecision::accept},
        DecideCase{"addressRuleBeatsHigherDomainRule",
                   kSender,
                   {},
                   {addressRule(kSender, SenderAction::block, 0),
                    domainRule(QStringLiteral("shop.example"), SenderAction::accept, 10)},
                   SenderDecision::block},
        DecideCase{"domainRuleBeatsKnownCorrespondent",
                   kSender,
                   {kSender},
                   {domainRule(QStringLiteral("shop.example"), SenderAction::block)},
                   SenderDecision::block},
        DecideCase{"earliestWinsAmongEqualPriorities",
                   kSender,
                   {},
                   {addressRule(kSender, SenderAction::accept, 0), addressRule(kSender, SenderAction::block, 0)},
                   SenderDecision::accept},
        DecideCase{"higherPriorityWins",
                   kSender,
                   {},
                   {addressRule(kSender, SenderAction::accept, 0), addressRule(kSender, SenderAction::block, 1)},
                   SenderDecision::block},
        DecideCase{"laterLowerPriorityDoesNotReplace",
                   kSender,
                   {},
                   {addressRule(kSender, SenderAction::block, 5), addressRule(kSender, SenderAction::accept, 2),
                    addressRule(kSender, SenderAction::screen, 5)},
                   SenderDecision::block},
        DecideCase{"storedValueIsNormalisedBeforeMatching",
                   kSender,
                   {},
                   {addressRule(QStringLiteral("  CARL@Shop.example "), SenderAction::accept)},
                   SenderDecision::accept},
        DecideCase{"domainRuleValueIsNormalisedToo",
                   kSender,
                   {},
                   {domainRule(QStringLiteral(" SHOP.Example"), SenderAction::accept)},
                   SenderDecision::accept},
        DecideCase{"ruleForOtherAddressIsIgnored",
                   kSender,
                   {},
                   {addressRule(QStringLiteral("dora@shop.example"), SenderAction::accept)},
                   SenderDecision::screen},
        DecideCase{"domainValueDoesNotMatchAsAddressRule",
                   kSender,
                   {},
                   {addressRule(QStringLiteral("shop.example"), SenderAction::accept)},
                   SenderDecision::screen},
        DecideCase{"screenActionHoldsEvenAKnownSender",
                   kSender,
                   {kSender},
                   {addressRule(kSender, SenderAction::screen)},
                   SenderDecision::screen}),
    [](const auto& info) { return std::string(info.param.name); });

struct ActionCase {
    SenderAction action;
    SenderDecision expected;
};

class ScreeningActionMeaning : public ::testing::TestWithParam<ActionCase> { };

// Runs the same action once as an address rule and once as a domain rule, because both kinds must
// give it the same meaning.
TEST_P(ScreeningActionMeaning, EachActionMapsToOneDecision)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScreeningEngine().decide(kSender, {}, {addressRule(kSender, c.action)}), c.expected);
    EXPECT_EQ(ScreeningEngine().decide(kSender, {}, {domainRule(QStringLiteral("shop.example"), c.action)}),
              c.expected);
}

// Allowing or muting notifications still accepts the sender, and marking as spam blocks like a
// plain block. The test names come from senderActionName, so those names must be distinct and
// valid in a test name. A new action is not covered until it gets a row here.
INSTANTIATE_TEST_SUITE_P(Actions, ScreeningActionMeaning,
                         ::testing::Values(ActionCase{SenderAction::accept, SenderDecision::accept},
                                           ActionCase{SenderAction::allowNotifications, SenderDecision::accept},
                                           ActionCase{SenderAction::muteNotifications, SenderDecision::accept},
                                           ActionCase{SenderAction::block, SenderDecision::block},
                                           ActionCase{SenderAction::markSpam, SenderDecision::block},
                                           ActionCase{SenderAction::screen, SenderDecision::screen}),
                         [](const auto& info) { return senderActionName(info.param.action).toStdString(); });

TEST(ScreeningEngine, NormalizesAndSplitsAddresses)
{
    EXPECT_EQ(ScreeningEngine::normalizeAddress(QStringLiteral("  Ann@Example.COM\t")),
              QStringLiteral("ann@example.com"));
    EXPECT_EQ(ScreeningEngine::domainOf(QStringLiteral(" Ann@Example.COM ")), QStringLiteral("example.com"));
    // Without an @ the whole normalised text comes back, not an empty string.
    EXPECT_EQ(ScreeningEngine::domainOf(QStringLiteral(" No-At-Sign ")), QStringLiteral("no-at-sign"));
    EXPECT_EQ(ScreeningEngine::domainOf(QStringLiteral("a@b@Last.example")), QStringLiteral("last.example"));
}

TEST(ScreeningEngine, GuardsPublicMailServicesWhateverTheCase)
{
    const ScreeningEngine engine;
    for (const auto* domain : {"gmail.com", "googlemail.com", "outlook.com", "hotmail.com", "live.com", "yahoo.com",
                               "icloud.com", "aol.com", "protonmail.com", "proton.me", "gmx.com"}) {
        const auto name = QString::fromLatin1(domain);
        EXPECT_TRUE(ScreeningEngine::isPublicMailboxDomain(name)) << domain;
        // The guard is given a form such as "  GMAIL.COM", so it has to normalise the domain
        // itself before the lookup.
        EXPECT_EQ(engine.domainBlockGuard(QStringLiteral("  ") + name.toUpper()),
                  DomainBlockGuard::requiresStrongWarning)
            << domain;
    }
    EXPECT_EQ(engine.domainBlockGuard(QStringLiteral("shop.example")), DomainBlockGuard::allowed);
    // google.com is not among the names above, so a host below it counts as an ordinary domain.
    EXPECT_EQ(engine.domainBlockGuard(QStringLiteral("mail.google.com")), DomainBlockGuard::allowed);
    // Starting with a listed name is not enough, or any domain could be made to look like a public
    // one.
    EXPECT_FALSE(ScreeningEngine::isPublicMailboxDomain(QStringLiteral("gmail.com.evil.example")));
}

struct RiskCase {
    const char* name;
    // Empty when the message gives no display name, in which case there is nothing to compare with
    // the address.
    std::optional<QString> displayName;
    QString address;
    RiskFlags expected;
};

void PrintTo(const RiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScreeningRisk : public ::testing::TestWithParam<RiskCase> { };

// The flags are compared as a whole, so a case also fails when a flag it does not name is raised.
TEST_P(ScreeningRisk, FlagsImpersonationSigns)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScreeningEngine().assessRisk(c.displayName, c.address), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreeningRisk,
    ::testing::Values(
        RiskCase{"plainSender", QStringLiteral("Carl Mayer"), kSender, {}},
        RiskCase{"absentName", std::nullopt, kSender, {}},
        RiskCase{"otherAddressInName",
                 QStringLiteral("billing@bank.example via Mailer"),
                 kSender,
                 {.nameAddressMismatch = true}},
        RiskCase{"ownAddressInOtherCase", QStringLiteral("Carl <CARL@Shop.Example>"), kSender, {}},
        RiskCase{"firstAddressInNameCounts",
                 QStringLiteral("carl@shop.example, cc boss@bank.example"),
                 kSender,
                 {}},
        RiskCase{"cyrillicLetterInLatinDomain",
                 std::nullopt,
                 QStringLiteral("support@p\u0430ypal.example"),
                 {.mixedScripts = true}},
        RiskCase{"onlyNonAsciiLettersDigitsAndDots",
                 std::nullopt,
                 QStringLiteral("info@\u043f\u0440\u0438\u043c\u0435\u04403.\u0440\u0444"),
                 {}},
        RiskCase{"nonAsciiOnlyInLocalPart", std::nullopt, QStringLiteral("j\u00fcrgen@shop.example"), {}},
        RiskCase{"astralCharacterCountsAsNonAscii",
                 std::nullopt,
                 QString::fromUtf8("a@shop\xf0\x9f\x98\x80.example"),
                 {.mixedScripts = true}},
        RiskCase{"bothFlags",
                 QStringLiteral("ceo@corp.example"),
                 QStringLiteral("ceo@c\u043erp.example"),
                 {.mixedScripts = true, .nameAddressMismatch = true}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
