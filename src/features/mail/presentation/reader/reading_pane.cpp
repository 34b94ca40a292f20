#include "features/mail/presentation/reader/reading_pane.h"

#include "core/theme/snapshot_fade.h"
#include "features/mail/presentation/reader/conversation_view.h"
#include "features/mail/presentation/reader/greeting.h"
#include "features/mail/presentation/reader/quick_reply_bar.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QVBoxLayout>

namespace ostrel {

ReadingPane::ReadingPane(InboxContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_commands(m_context, this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_context.selection->watch(this, [this](const auto& selection) { follow(selection); });
    follow(m_context.selection->value());
}

ReadingPane::~ReadingPane()
{
    m_scope.dispose();
}

void ReadingPane::showState(const MailState& state)
{
    m_state = state;
    if (m_greeting) {
        updateGreeting();
        m_scope.start(countDrafts());
    }
}

void ReadingPane::follow(const std::optional<StoredMessage>& selection)
{
    const std::optional<QString> key = selection ? std::optional(selection->key()) : std::nullopt;
    if (m_content && key == m_shownKey) {
        return;
    }
    m_shownKey = key;
    if (selection) {
        showMessage(*selection);
    } else {
        showGreeting();
    }
}

void ReadingPane::replaceContent(QWidget* content)
{
    if (m_content) {
        fadeFromSnapshot(this, kFadeMs);
        // Later: a button of the old content may be what changed the selection.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    layout()->addWidget(content);
}

void ReadingPane::showGreeting()
{
    auto* greeting = new Greeting;
    replaceContent(greeting);
    m_greeting = greeting;
    updateGreeting();
    m_scope.start(countDrafts());
}

void ReadingPane::showMessage(const StoredMessage& message)
{
    // Archive and delete clear the selection first, so the pane returns to the greeting.
    ReaderActions actions{
        .run = [this](MessageCommand command, const StoredMessage& message) { m_commands.run(command, message); },
        .canAnswer = m_commands.isOffered(MessageCommand::reply),
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* conversation = new ConversationView(m_context, message, std::move(actions));
    column->addWidget(conversation, 1);
    auto* quickReply = new QuickReplyBar(m_context, message);
    auto* replyRow = new QVBoxLayout;
    replyRow->setContentsMargins(20, 8, 20, 16);
    replyRow->addWidget(quickReply);
    column->addLayout(replyRow);
    replaceContent(content);
    m_conversation = conversation;
    m_quickReply = quickReply;
}

void ReadingPane::updateGreeting()
{
    const QString address = m_state.accounts.isEmpty() ? QString() : m_state.accounts.first();
    m_greeting->setState(greetingName(std::nullopt, address), m_context.clock->now().time().hour(),
                         m_state.unreadCount, m_draftCount, static_cast<int>(m_state.screening().size()));
}

QCoro::Task<void> ReadingPane::countDrafts()
{
    const auto drafts = co_await m_scope.within(m_context.queries->allDrafts());
    m_draftCount = static_cast<int>(drafts.size());
    if (m_greeting) {
        updateGreeting();
    }
}

} // namespace ostrel
