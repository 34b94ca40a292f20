#include "support/message_store_kinds.h"

#include "features/mail/domain/in_memory_message_store.h"

namespace ostrel::testing {
namespace {

class InMemoryHarness final : public MessageStoreHarness {
public:
    MessageStore& store() override { return m_store; }

private:
    InMemoryMessageStore m_store;
};

} // namespace

std::vector<MessageStoreKind> messageStoreKinds()
{
    return {
        {"InMemory", [] { return std::make_unique<InMemoryHarness>(); }},
    };
}

} // namespace ostrel::testing
