#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace ostrel {

class OstrelDialog;

// What a confirmation asks: shown as plain text, a blank line between
// paragraphs. Cancel is the default button.
struct Confirmation {
    QString title;
    QString text;
    QString confirmLabel;
};

// The dialog that asks: Cancel rejects it, the confirming button accepts it.
OstrelDialog* confirmationDialog(const Confirmation& confirmation, QWidget* parent = nullptr);

// Asks over `parent` (modal, not blocking the event loop); true when the
// user pressed the confirming button.
QCoro::Task<bool> askToConfirm(QWidget* parent, Confirmation confirmation);

} // namespace ostrel
