#pragma once

#include "core/async/task_scope.h"
#include "features/mail/presentation/engine/mail_state.h"
#include "features/mail/presentation/message_list/message_command_runner.h"
#include "features/mail/presentation/reader/conversation_view.h"
#include "features/mail/presentation/reader/greeting.h"
#include "features/mail/presentation/reader/quick_reply_bar.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

#include <QPointer>
#include <QWidget>

namespace ostrel {

// The right side of the desktop inbox. It follows the selection: the
// greeting while nothing is selected, else a fresh conversation view of the
// selected message above a quick reply bar. Changes cross-fade.
class ReadingPane : public QWidget {
public:
    static constexpr int kFadeMs = 200;

    explicit ReadingPane(InboxContext context, QWidget* parent = nullptr);
    ~ReadingPane() override;

    // The numbers and the name of the greeting.
    void showState(const MailState& state);

    Greeting* greeting() const { return m_greeting; }
    ConversationView* conversation() const { return m_conversation; }
    QuickReplyBar* quickReply() const { return m_quickReply; }

private:
    void follow(const std::optional<StoredMessage>& selection);
    void replaceContent(QWidget* content);
    void showGreeting();
    void showMessage(const StoredMessage& message);
    void updateGreeting();
    QCoro::Task<void> countDrafts();

    InboxContext m_context;
    MessageCommandRunner m_commands;
    MailState m_state;
    int m_draftCount = 0;
    std::optional<QString> m_shownKey;
    QWidget* m_content = nullptr;
    QPointer<Greeting> m_greeting;
    QPointer<ConversationView> m_conversation;
    QPointer<QuickReplyBar> m_quickReply;
    TaskScope m_scope;
};

} // namespace ostrel
