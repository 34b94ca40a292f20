#include "features/mail/presentation/inbox/connect_prompt.h"

#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/progress_ring.h"
#include "features/mail/presentation/inbox/imap_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kMaxWidth = 380;
constexpr int kIconSize = 40;

QLabel* centred(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new PlainLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QPushButton* button(const QString& text, const char* variant)
{
    auto* pushButton = new QPushButton(text);
    pushButton->setProperty("variant", QString::fromLatin1(variant));
    pushButton->setMinimumHeight(40);
    pushButton->setCursor(Qt::PointingHandCursor);
    return pushButton;
}

} // namespace

ConnectPrompt::ConnectPrompt(bool gmailAvailable, bool microsoftAvailable, QWidget* parent)
    : QWidget(parent)
    , m_gmailAvailable(gmailAvailable)
    , m_microsoftAvailable(microsoftAvailable)
    , m_gmail(button(QStringLiteral("Connect Gmail"), "filled"))
    , m_microsoft(button(QStringLiteral("Connect Microsoft 365"), "outlined"))
    , m_imap(button(QStringLiteral("Connect IMAP"), "outlined"))
    , m_error(centred(QString(), OstrelTheme::font(12.5), currentTheme().error))
    , m_waiting(new QWidget)
{
    const auto& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    auto* column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    auto* icon = new PlainLabel;
    icon->setPixmap(ostrelPixmap(QStringLiteral("mail"), theme.muted, kIconSize, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(centred(QStringLiteral("No mail yet"), OstrelTheme::font(20, QFont::DemiBold), theme.text));
    layout->addWidget(centred(QStringLiteral("Connect a mailbox to start syncing. Your mail stays on this device."),
                              OstrelTheme::font(13.5), theme.muted));
    layout->addSpacing(8);
    layout->addWidget(m_gmail);
    layout->addWidget(m_microsoft);
    layout->addWidget(m_imap);
    auto* waiting = new QHBoxLayout(m_waiting);
    waiting->setContentsMargins(0, 4, 0, 0);
    waiting->addStretch();
    waiting->addWidget(centredProgressRing(14));
    auto* waitingLine = centred(QStringLiteral("Finish signing in in your browser."), OstrelTheme::font(13), theme.muted);
    waitingLine->setWordWrap(false);
    waiting->addWidget(waitingLine);
    auto* cancel = button(QStringLiteral("Cancel"), "text");
    waiting->addWidget(cancel);
    waiting->addStretch();
    layout->addWidget(m_waiting);
    m_waiting->hide();
    updateButtons();
    if (!gmailAvailable || !microsoftAvailable) {
        layout->addWidget(centred(QStringLiteral("Gmail and Microsoft 365 sign-in need the build settings "
                                                 "GOOGLE_CLIENT_ID and MICROSOFT_CLIENT_ID."),
                                  OstrelTheme::font(11.5), theme.muted));
    }
    layout->addWidget(m_error);
    m_error->hide();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();

    connect(m_gmail, &QPushButton::clicked, this, &ConnectPrompt::connectGmail);
    connect(m_microsoft, &QPushButton::clicked, this, &ConnectPrompt::connectMicrosoft);
    connect(m_imap, &QPushButton::clicked, this, &ConnectPrompt::openImapDialog);
    connect(cancel, &QPushButton::clicked, this, &ConnectPrompt::cancelSignIn);
}

void ConnectPrompt::setState(bool syncing, const std::optional<QString>& error)
{
    m_syncing = syncing;
    updateButtons();
    m_error->setVisible(error.has_value() && !m_signingIn);
    m_error->setText(error.value_or(QString()));
}

void ConnectPrompt::setSigningIn(bool signingIn)
{
    m_signingIn = signingIn;
    m_waiting->setVisible(signingIn);
    if (signingIn) {
        m_error->hide();
    }
    updateButtons();
}

void ConnectPrompt::updateButtons()
{
    const bool busy = m_syncing || m_signingIn;
    m_gmail->setText(m_syncing && !m_signingIn ? QStringLiteral("Connecting…") : QStringLiteral("Connect Gmail"));
    m_gmail->setEnabled(m_gmailAvailable && !busy);
    m_microsoft->setEnabled(m_microsoftAvailable && !busy);
    m_imap->setEnabled(!busy);
}

void ConnectPrompt::openImapDialog()
{
    auto* dialog = new ImapDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ImapDialog::connectRequested, this, &ConnectPrompt::connectImap);
    dialog->open();
}

} // namespace ostrel
