#pragma once

#include "features/mail/domain/imap_config.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ostrel {

// What the inbox shows before any mailbox is connected: the three ways to
// connect one, and the last connection error.
class ConnectPrompt : public QWidget {
    Q_OBJECT
public:
    // Which OAuth providers this build can sign in to.
    ConnectPrompt(bool gmailAvailable, bool microsoftAvailable, QWidget* parent = nullptr);

    void setState(bool syncing, const std::optional<QString>& error);
    // While the browser shows a provider's sign-in page: a line saying so
    // and "Cancel" in place of the buttons.
    void setSigningIn(bool signingIn);

    QPushButton* gmailButton() const { return m_gmail; }
    QPushButton* microsoftButton() const { return m_microsoft; }
    QPushButton* imapButton() const { return m_imap; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* waitingRow() const { return m_waiting; }

Q_SIGNALS:
    void connectGmail();
    void connectMicrosoft();
    void connectImap(const ImapConfig& config);
    void cancelSignIn();

private:
    void openImapDialog();

    bool m_gmailAvailable;
    bool m_microsoftAvailable;
    bool m_syncing = false;
    bool m_signingIn = false;
    QPushButton* m_gmail;
    QPushButton* m_microsoft;
    QPushButton* m_imap;
    QLabel* m_error;
    QWidget* m_waiting;

    void updateButtons();
};

} // namespace ostrel
