#pragma once

#include "features/settings/presentation/settings_context.h"

#include <QWidget>

class QScrollArea;

namespace ostrel {

class AccountCard;
class IntelligenceCard;
class PrivacyCard;
class SignaturesCard;
class VaultCard;

// "Settings": one scrolling column of five sections, each a small label
// above its card: Account, Sync & recovery, Signatures, Intelligence and
// Privacy.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(SettingsContext context, QWidget* parent = nullptr);

    AccountCard* accountCard() const { return m_account; }
    VaultCard* vaultCard() const { return m_vault; }
    SignaturesCard* signaturesCard() const { return m_signatures; }
    IntelligenceCard* intelligenceCard() const { return m_intelligence; }
    PrivacyCard* privacyCard() const { return m_privacy; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QScrollArea* m_scroll;
    AccountCard* m_account;
    VaultCard* m_vault;
    SignaturesCard* m_signatures;
    IntelligenceCard* m_intelligence;
    PrivacyCard* m_privacy;
};

} // namespace ostrel
