#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

class QPushButton;

namespace ostrel {

// "Block an entire public email service?": asked before a whole public
// personal-mail domain is blocked.
class DomainBlockDialog : public QDialog {
    Q_OBJECT
public:
    DomainBlockDialog(const QString& domain, QWidget* parent = nullptr);

    QPushButton* blockButton() const { return m_block; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_block;
    QPushButton* m_cancel;
};

// Shows the dialog over `parent`; true only for "Block the domain anyway".
QCoro::Task<bool> confirmDomainBlock(QWidget* parent, QString domain);

} // namespace ostrel
