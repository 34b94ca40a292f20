#include "features/mail/presentation/engine/reply_seed_for.h"

#include "features/mail/domain/reply_builder.h"

namespace ostrel {

QCoro::Task<ReplySeed> replySeedFor(std::shared_ptr<MailQueries> queries, StoredMessage message, DraftKind kind)
{
    const auto full = co_await queries->fetchOriginal(message);
    co_return buildReplySeed(full, kind, message, message.accountId);
}

} // namespace ostrel
