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
    , m_commands(m_context, this)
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
        .run = [this](MessageCommand command, const StoredMessage& message) { run(command, message); },
        .canAnswer = m_commands.isOffered(MessageCommand::reply),
    };
    m_conversation = new ConversationView(m_context, m_message, std::move(actions));
    layout->addWidget(m_conversation, 1);
}

void ReaderPage::run(MessageCommand command, const StoredMessage& message)
{
    const bool filing = command == MessageCommand::archive || command == MessageCommand::remove;
    // Closing may end the page, so the command is on its way first.
    m_commands.run(command, message);
    if (filing) {
        Q_EMIT closeRequested();
    }
}

} // namespace ostrel
