#include "features/mail/presentation/engine/message_store_source.h"

namespace ostrel {
namespace {

QCoro::Task<std::shared_ptr<MessageStore>> handOut(std::shared_ptr<MessageStore> store)
{
    co_return store;
}

} // namespace

MessageStoreSource fixedMessageStore(std::shared_ptr<MessageStore> store)
{
    return [store = std::move(store)] { return handOut(store); };
}

} // namespace ostrel
