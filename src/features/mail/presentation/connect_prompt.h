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

    QPushButton* gmailButton() const { return m_gmail; }
    QPushButton* microsoftButton() const { return m_microsoft; }
    QPushButton* imapButton() const { return m_imap; }
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    void connectGmail();
    void connectMicrosoft();
    void connectImap(const ImapConfig& config);

private:
    void openImapDialog();

    bool m_gmailAvailable;
    QPushButton* m_gmail;
    QPushButton* m_microsoft;
    QPushButton* m_imap;
    QLabel* m_error;
};

} // namespace ostrel
