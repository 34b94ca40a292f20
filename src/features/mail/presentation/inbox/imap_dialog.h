#pragma once

#include "features/mail/domain/imap_config.h"

#include <QDialog>

class QLineEdit;

namespace ostrel {

// "Connect an IMAP account": e-mail, IMAP server, username and password.
// "Connect" with a non-blank e-mail hands out the settings; anything else
// closes with nothing.
class ImapDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImapDialog(QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* serverField() const { return m_server; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* passwordField() const { return m_password; }

Q_SIGNALS:
    void connectRequested(const ImapConfig& config);

private:
    void submit();

    QLineEdit* m_email;
    QLineEdit* m_server;
    QLineEdit* m_username;
    QLineEdit* m_password;
};

} // namespace ostrel
