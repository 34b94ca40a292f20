#pragma once

#include "features/mail/domain/message_store.h"

#include <functional>
#include <memory>
#include <string>

namespace ostrel::testing {

// Owns one store under test and whatever it needs to live (a database file,
// its thread).
class MessageStoreHarness {
public:
    virtual ~MessageStoreHarness() = default;
    virtual MessageStore& store() = 0;
};

struct MessageStoreKind {
    std::string name;
    std::function<std::unique_ptr<MessageStoreHarness>()> make;
};

} // namespace ostrel::testing
