#include "core/theme/confirmation_prompt.h"

#include "core/theme/ostrel_dialog.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QPushButton>

namespace ostrel {

namespace {

constexpr int kWidth = 440;

} // namespace

OstrelDialog* confirmationDialog(const Confirmation& confirmation, QWidget* parent)
{
    auto* dialog = new OstrelDialog(confirmation.title, kWidth, parent);
    dialog->setObjectName(QStringLiteral("confirmation"));
    dialog->addParagraph(confirmation.text);
    auto* cancel = dialog->addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    auto* confirm = dialog->addButton(confirmation.confirmLabel, ButtonVariant::outlined);
    confirm->setObjectName(QStringLiteral("confirm"));
    cancel->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<bool> askToConfirm(QWidget* parent, Confirmation confirmation)
{
    QPointer<OstrelDialog> dialog = confirmationDialog(confirmation, parent);
    dialog->open();
    const int result = co_await qCoro(static_cast<QDialog*>(dialog.data()), &QDialog::finished);
    // Deleted after the answer is read: deleting on close could run before
    // this coroutine resumes.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace ostrel
