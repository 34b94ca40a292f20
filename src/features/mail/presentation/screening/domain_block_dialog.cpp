#include "features/mail/presentation/screening/domain_block_dialog.h"

#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 400;

} // namespace

DomainBlockDialog::DomainBlockDialog(const QString& domain, QWidget* parent)
    : QDialog(parent)
    , m_block(new QPushButton(QStringLiteral("Block the domain anyway")))
    , m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Block an entire public email service?"));
    setModal(true);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(10);
    auto* title = new PlainLabel(windowTitle());
    title->setWordWrap(true);
    title->setFont(OstrelTheme::font(15, QFont::DemiBold));
    layout->addWidget(title);
    auto* text = new PlainLabel(domain
                                + QStringLiteral(" hosts millions of personal mailboxes. Blocking the whole domain "
                                                 "silences every current and future sender there."));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
    layout->addWidget(text);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_block->setProperty("variant", QStringLiteral("filled"));
    for (auto* button : {m_cancel, m_block}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_block, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> confirmDomainBlock(QWidget* parent, QString domain)
{
    // Deleted here, after its answer is read: deleting on close could run
    // before this coroutine resumes.
    QPointer<DomainBlockDialog> dialog = new DomainBlockDialog(domain, parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace ostrel
