#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace ostrel {

// What a confirmation asks: shown as plain text, a blank line between
// paragraphs. Cancel is the default button.
struct Confirmation {
    QString title;
    QString text;
    QString confirmLabel;
};

// Asks over `parent` (modal, not blocking the event loop); true when the
// user pressed the confirming button.
QCoro::Task<bool> askToConfirm(QWidget* parent, Confirmation confirmation);

} // namespace ostrel
