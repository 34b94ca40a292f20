#pragma once

#include "features/mail/domain/mail_connections.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/message_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ostrel {

// A new provider for the account, of the type the store registered for it
// ("gmail" when it has none). Shared, so the coroutines that use it keep it
// alive for as long as they wait on it.
QCoro::Task<std::shared_ptr<MailProvider>> providerForAccount(std::shared_ptr<MessageStore> store,
                                                              std::shared_ptr<MailConnections> connections,
                                                              QString accountId);

} // namespace ostrel
