#pragma once

#include "features/mail/domain/message_store.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace ostrel {

// Waits for the run's one message store (making it may wait for the
// database key) and hands it out.
using MessageStoreSource = std::function<QCoro::Task<std::shared_ptr<MessageStore>>()>;

// A source for a store that already exists.
MessageStoreSource fixedMessageStore(std::shared_ptr<MessageStore> store);

} // namespace ostrel
