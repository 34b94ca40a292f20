#pragma once

#include "core/async/task_scope.h"
#include "core/theme/card_panel.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace ostrel {

class ListTile;

// One line per connected mailbox with the first line of its signature and
// "Edit", which opens the signature dialog. The accounts follow the mail
// state; the signatures are read when the card is made (once the accounts
// are restored) and again after every edit made here.
class SignaturesCard : public CardPanel {
    Q_OBJECT
public:
    SignaturesCard(std::shared_ptr<MailController> mail, std::shared_ptr<MailQueries> queries, QWidget* parent = nullptr);
    ~SignaturesCard() override;

    QList<ListTile*> lines() const;

    // The line under an account: "No signature" without one, else the first
    // line of its plain text (empty for a signature without text).
    static QString summaryOf(const std::optional<QString>& signature);

private:
    void showAccounts(const QStringList& accounts);
    QWidget* accountLine(const QString& account);
    QCoro::Task<void> restoreAndLoad();
    QCoro::Task<void> loadSignatures();
    QCoro::Task<void> edit(QString account);

    std::shared_ptr<MailController> m_mail;
    std::shared_ptr<MailQueries> m_queries;
    QStringList m_accounts;
    QHash<QString, std::optional<QString>> m_signatures;
    TaskScope m_scope;
};

} // namespace ostrel
