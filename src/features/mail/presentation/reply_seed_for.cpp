#include "features/mail/presentation/reply_seed_for.h"

#include "features/composer/domain/reply_builder.h"

namespace ostrel {

QCoro::Task<ReplySeed> replySeedFor(std::shared_ptr<MailController> mail, StoredMessage message, DraftKind kind)
{
    const auto full = co_await mail->fetchOriginal(message);
    co_return buildReplySeed(full, kind, message, message.accountId);
}

} // namespace ostrel
