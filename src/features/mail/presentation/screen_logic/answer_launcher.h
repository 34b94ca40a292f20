#pragma once

#include "core/async/task_scope.h"
#include "features/mail/domain/draft_kind.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"

namespace ostrel {

// Answers a message (reply, reply all, forward): fetches its full copy,
// builds the reply seed and opens the compose window with it, unless the
// screen that asked is gone by then.
class AnswerLauncher {
public:
    explicit AnswerLauncher(InboxContext context);
    ~AnswerLauncher();

    AnswerLauncher(const AnswerLauncher&) = delete;
    AnswerLauncher& operator=(const AnswerLauncher&) = delete;

    // False while the window has no composer; answering does nothing then.
    bool isAvailable() const { return m_context.canCompose(); }
    void answer(const StoredMessage& message, DraftKind kind);

private:
    QCoro::Task<void> open(StoredMessage message, DraftKind kind);

    InboxContext m_context;
    TaskScope m_scope;
};

} // namespace ostrel
