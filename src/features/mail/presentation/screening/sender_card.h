#pragma once

#include "core/theme/ostrel_panel.h"
#include "features/mail/domain/stored_message.h"
#include "features/screening/domain/risk_flags.h"


class QLabel;
class QPushButton;

namespace ostrel {

// One message waiting for a screening decision: who sent it, a warning when
// the sender looks like an impersonation, the subject and preview, and the
// three decisions.
class SenderCard : public OstrelPanel {
    Q_OBJECT
public:
    SenderCard(StoredMessage message, RiskFlags risk, QWidget* parent = nullptr);

    const StoredMessage& message() const { return m_message; }
    // The caution line, or none when the sender shows no risk.
    QLabel* warning() const { return m_warning; }
    QLabel* preview() const { return m_preview; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* blockButton() const { return m_block; }
    QPushButton* blockDomainButton() const { return m_blockDomain; }

    // The caution line for `risk`; empty when there is nothing to warn of.
    static QString warningFor(RiskFlags risk);

Q_SIGNALS:
    void acceptRequested();
    void blockRequested();
    void blockDomainRequested();

private:
    StoredMessage m_message;
    QLabel* m_warning = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_accept;
    QPushButton* m_block;
    QPushButton* m_blockDomain;
};

} // namespace ostrel
