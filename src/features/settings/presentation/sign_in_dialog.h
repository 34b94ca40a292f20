#pragma once

#include "core/theme/ostrel_dialog.h"

#include <optional>

class QLineEdit;

namespace ostrel {

// What the sign-in dialog hands out: the e-mail and password exactly as typed.
struct PlatformCredentials {
    QString email;
    QString password;
};

// "Sign in": e-mail and password for the platform account, empty each time
// it opens. It checks nothing; "Sign in" hands out whatever was typed.
class SignInDialog : public OstrelDialog {
    Q_OBJECT
public:
    explicit SignInDialog(QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* signInButton() const { return m_signIn; }

    // Set when the dialog closed with "Sign in"; the password leaves the field then.
    const std::optional<PlatformCredentials>& outcome() const { return m_credentials; }

private:
    void submit();

    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_signIn;
    std::optional<PlatformCredentials> m_credentials;
};

} // namespace ostrel
