#include "features/mail/presentation/reader/reader_page.h"

#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/reader/conversation_view.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

ReaderPage::ReaderPage(InboxContext context, StoredMessage message, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
    , m_answers(m_context)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(10, 8, 10, 4);
    auto* back = flatIconButton(QStringLiteral("arrow-left"), QStringLiteral("Back"), 18);
    connect(back, &QToolButton::clicked, this, &ReaderPage::closeRequested);
    titleBar->addWidget(back);
    titleBar->addStretch();
    layout->addLayout(titleBar);

    ReaderActions actions{
        .archive = [this] { closeThen(&MailController::archive); },
        .remove = [this] { closeThen(&MailController::deleteMessage); },
        .answer = {},
    };
    if (m_answers.isAvailable()) {
        actions.answer = [this](const StoredMessage& answered, DraftKind kind) { m_answers.answer(answered, kind); };
    }
    m_conversation = new ConversationView(m_context, m_message, std::move(actions));
    layout->addWidget(m_conversation, 1);
}

void ReaderPage::closeThen(QCoro::Task<void> (MailController::*action)(StoredMessage))
{
    // Closing may end the page, so what the action needs is taken first.
    const auto mail = m_context.mail;
    const auto message = m_message;
    Q_EMIT closeRequested();
    startDetached(nullptr, ((*mail).*action)(message));
}

} // namespace ostrel
