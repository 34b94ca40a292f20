#include "features/mail/presentation/screen_logic/answer_launcher.h"

#include "features/mail/presentation/engine/reply_seed_for.h"

namespace ostrel {

AnswerLauncher::AnswerLauncher(InboxContext context)
    : m_context(std::move(context))
{
}

AnswerLauncher::~AnswerLauncher()
{
    m_scope.dispose();
}

void AnswerLauncher::answer(const StoredMessage& message, DraftKind kind)
{
    if (isAvailable()) {
        m_scope.start(open(message, kind));
    }
}

QCoro::Task<void> AnswerLauncher::open(StoredMessage message, DraftKind kind)
{
    auto seed = co_await m_scope.within(replySeedFor(m_context.queries, message, kind));
    m_context.openComposer(std::move(seed));
}

} // namespace ostrel
