#include "features/mail/presentation/engine/account_provider.h"

#include "features/mail/domain/mail_vocabulary.h"

namespace ostrel {

QCoro::Task<std::shared_ptr<MailProvider>> providerForAccount(std::shared_ptr<MessageStore> store,
                                                              std::shared_ptr<MailConnections> connections,
                                                              QString accountId)
{
    const auto type = co_await store->providerTypeOf(accountId);
    std::shared_ptr<MailProvider> provider = connections->providerFor(accountId, type.value_or(provider_types::gmail));
    co_return provider;
}

} // namespace ostrel
