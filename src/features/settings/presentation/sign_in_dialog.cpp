#include "features/settings/presentation/sign_in_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 380;
constexpr int kFieldHeight = 38;

QLineEdit* field()
{
    auto* edit = new QLineEdit;
    edit->setMinimumHeight(kFieldHeight);
    return edit;
}

} // namespace

SignInDialog::SignInDialog(QWidget* parent)
    : OstrelDialog(QStringLiteral("Sign in"), kWidth, parent)
    , m_email(field())
    , m_password(field())
{
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password->setEchoMode(QLineEdit::Password);
    addLabelled(QStringLiteral("Email"), m_email);
    addLabelled(QStringLiteral("Password"), m_password);
    auto* cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_signIn = addButton(QStringLiteral("Sign in"), ButtonVariant::filled);
    m_signIn->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_signIn, &QPushButton::clicked, this, &SignInDialog::submit);
    m_email->setFocus();
}

void SignInDialog::submit()
{
    m_credentials = PlatformCredentials{.email = m_email->text(), .password = m_password->text()};
    // The typed password goes no further than the credentials handed out.
    m_password->clear();
    accept();
}

} // namespace ostrel
