#include "features/mail/presentation/inbox/imap_dialog.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 400;

QLineEdit* field(const QString& hint)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(38);
    return edit;
}

} // namespace

ImapDialog::ImapDialog(QWidget* parent)
    : QDialog(parent)
    , m_email(field(QStringLiteral("Email address")))
    , m_server(field(QStringLiteral("IMAP server (e.g. imap.example.com)")))
    , m_username(field(QStringLiteral("Username (often the email address)")))
    , m_password(field(QStringLiteral("Password")))
{
    setWindowTitle(QStringLiteral("Connect an IMAP account"));
    setModal(true);
    setFixedWidth(kWidth);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(10);
    auto* title = new PlainLabel(windowTitle());
    title->setFont(OstrelTheme::font(15, QFont::DemiBold));
    layout->addWidget(title);
    layout->addSpacing(4);
    for (auto* edit : {m_email, m_server, m_username, m_password}) {
        layout->addWidget(edit);
    }
    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* connectButton = new QPushButton(QStringLiteral("Connect"));
    connectButton->setProperty("variant", QStringLiteral("filled"));
    connectButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(connectButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(connectButton, &QPushButton::clicked, this, &ImapDialog::submit);
    m_email->setFocus();
}

void ImapDialog::submit()
{
    const auto config = imapConfigFromForm(m_email->text(), m_server->text(), m_username->text(), m_password->text());
    // The typed password goes no further than the settings handed out.
    m_password->clear();
    accept();
    if (config) {
        Q_EMIT connectRequested(*config);
    }
}

} // namespace ostrel
