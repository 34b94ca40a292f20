#include "features/settings/presentation/signatures_card.h"

#include "core/errors/error_text.h"
#include "core/theme/list_tile.h"
#include "core/theme/message_bar.h"
#include "core/theme/ostrel_dialog.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/domain/draft_composer.h"
#include "features/settings/presentation/signature_dialog.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

const QString kIcon = QStringLiteral("signature");

} // namespace

SignaturesCard::SignaturesCard(std::shared_ptr<MailController> mail, std::shared_ptr<MailQueries> queries, QWidget* parent)
    : CardPanel(parent)
    , m_mail(std::move(mail))
    , m_queries(std::move(queries))
{
    m_mail->state().watch(this, [this](const MailState& state) {
        if (state.accounts != m_accounts) {
            showAccounts(state.accounts);
        }
    });
    showAccounts(m_mail->state().value().accounts);
    m_scope.start(restoreAndLoad());
}

SignaturesCard::~SignaturesCard()
{
    m_scope.dispose();
}

QList<ListTile*> SignaturesCard::lines() const
{
    return content() ? content()->findChildren<ListTile*>() : QList<ListTile*>{};
}

QString SignaturesCard::summaryOf(const std::optional<QString>& signature)
{
    if (!signature) {
        return QStringLiteral("No signature");
    }
    return stripHtml(*signature).section(QLatin1Char('\n'), 0, 0);
}

void SignaturesCard::showAccounts(const QStringList& accounts)
{
    m_accounts = accounts;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    if (accounts.isEmpty()) {
        auto* empty = new ListTile(QStringLiteral("No mailboxes connected"),
                                   QStringLiteral("Connect a mailbox, then give each address its own signature. HTML "
                                                  "welcome, previewed as you type."));
        empty->setIcon(kIcon);
        layout->addWidget(empty);
    }
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (i > 0) {
            layout->addWidget(dividerLine());
        }
        layout->addWidget(accountLine(accounts[i]));
    }
    setContent(column);
}

QWidget* SignaturesCard::accountLine(const QString& account)
{
    auto* line = new ListTile(account, summaryOf(m_signatures.value(account)), ListTile::Lines::one);
    line->setIcon(kIcon);
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    styleButton(*edit, ButtonVariant::text);
    connect(edit, &QPushButton::clicked, this, [this, account] {
        m_scope.start(this->edit(account), [this](std::exception_ptr failure) {
            showMessageBar(this, QStringLiteral("Could not save the signature: ") + errorText(failure));
        });
    });
    line->addTrailing(edit);
    return line;
}

QCoro::Task<void> SignaturesCard::restoreAndLoad()
{
    co_await m_scope.within(m_mail->ensureRestored());
    co_await loadSignatures();
}

QCoro::Task<void> SignaturesCard::loadSignatures()
{
    QHash<QString, std::optional<QString>> signatures;
    const QStringList accounts = m_mail->state().value().accounts;
    for (const auto& account : accounts) {
        auto signature = co_await m_scope.within(m_queries->signatureOf(account));
        signatures.insert(account, std::move(signature));
    }
    m_signatures = std::move(signatures);
    showAccounts(m_mail->state().value().accounts);
}

QCoro::Task<void> SignaturesCard::edit(QString account)
{
    const QString current = m_signatures.value(account).value_or(QString());
    auto* dialog = new SignatureDialog(account, current, this);
    const auto change = co_await m_scope.within(outcomeOf(dialog));
    if (!change) {
        co_return;
    }
    co_await m_scope.within(m_mail->setSignature(account, change->signature));
    co_await loadSignatures();
}

} // namespace ostrel
